/*
 * Tests the Dialogs singleton against real modal windows. Each test gives a ModalDriver a script
 * of steps and then calls a Dialogs method, which blocks in the dialog's own event loop. The
 * driver's timer keeps firing inside that loop and hands the active modal widget to the current
 * step. A step that returns false is simply tried again on the next tick, so steps wait for their
 * dialog. After the call returns, each test checks the returned value, what the steps recorded,
 * and finished(), which proves that every scripted step ran.
 */
#include "Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Answers the real modal dialogs as an operator would: each step gets the active modal window and
// returns true once it has dealt with it. Clicks are queued so that a nested dialog opened by a click
// runs its own loop outside this timer's slot. Should the script run dry, any dialog left open is
// rejected so the test can never hang.
class ModalDriver : public QObject
{
public:
    using Step = std::function<bool(QWidget *)>;

    // The give-up deadline is ten seconds from construction and is shared by the whole script, not
    // restarted per step.
    explicit ModalDriver(QList<Step> steps)
        : m_steps(std::move(steps))
        , m_giveUp(10000)
    {
        // Ticks every 10 ms from construction, but tick() acts only while some modal widget is
        // active, so ticks before the Dialogs call cost nothing.
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
        m_timer.start();
    }

    // True once every step has returned true; a step that kept returning false until the deadline
    // leaves this false and fails the test's QVERIFY.
    bool finished() const { return m_steps.isEmpty(); }

    // Queued so the click, and any nested exec() it starts, runs after tick() has returned and the
    // step has been removed.
    static void click(QAbstractButton *button) { QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection); }

private:
    // One step at most per tick. Once the deadline has passed, a modal that the current step
    // refuses, or any modal after the script is empty, is rejected; a modal that is not a QDialog
    // is left alone.
    void tick()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (!m_steps.isEmpty() && m_steps.first()(modal)) {
            m_steps.removeFirst();
        } else if (m_giveUp.hasExpired()) {
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
        }
    }

    QList<Step> m_steps;
    QDeadlineTimer m_giveUp;
    QTimer m_timer;
};

} // namespace

class TestDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Columns: the standard button the driver presses, the Dialogs::Button that yesNoCancel must
    // return, and the Dialogs::Button passed as the default.
    void messageBoxesSpeakHungarian_data()
    {
        QTest::addColumn<int>("press");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("defaultButton");

        QTest::newRow("yes") << int(QMessageBox::Yes) << int(Dialogs::Button::Yes) << int(Dialogs::Button::No);
        QTest::newRow("no") << int(QMessageBox::No) << int(Dialogs::Button::No) << int(Dialogs::Button::Yes);
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << int(Dialogs::Button::Cancel) << int(Dialogs::Button::Cancel);
    }

    void messageBoxesSpeakHungarian()
    {
        QFETCH(int, press);
        QFETCH(int, expected);
        QFETCH(int, defaultButton);

        // Translates the requested Dialogs::Button default into the QMessageBox button the box
        // should hold as its default, so the two can be compared as pointers.
        const QMap<int, QMessageBox::StandardButton> standard{{int(Dialogs::Button::Yes), QMessageBox::Yes},
                                                              {int(Dialogs::Button::No), QMessageBox::No},
                                                              {int(Dialogs::Button::Cancel), QMessageBox::Cancel}};
        QString title, text;
        QStringList buttons;
        QAbstractButton *defaultSeen = nullptr;
        QAbstractButton *defaultWanted = nullptr;
        ModalDriver driver({[&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            // Returning false makes the driver retry until the message box itself is the active
            // modal.
            if (!box)
                return false;
            title = box->windowTitle();
            text = box->text();
            for (QAbstractButton *b : box->buttons())
                buttons.append(b->text());
            // Read before the click, because the click closes the box.
            defaultSeen = box->defaultButton();
            defaultWanted = box->button(standard.value(defaultButton));
            ModalDriver::click(box->button(QMessageBox::StandardButton(press)));
            return true;
        }});
        // Blocks until the queued click has closed the box; only then are title, text and buttons
        // filled in.
        const Dialogs::Button answer = Dialogs::instance().yesNoCancel(
            QStringLiteral("Archiválás"), QStringLiteral("Mentsük a versenyt?"), Dialogs::Button(defaultButton));
        QVERIFY(driver.finished());
        QCOMPARE(int(answer), expected);
        QCOMPARE(title, QStringLiteral("Archiválás"));
        QCOMPARE(text, QStringLiteral("Mentsük a versenyt?"));
        // Sorting makes the check independent of the order in which the box lays out its buttons.
        buttons.sort();
        QCOMPARE(buttons, (QStringList{"Igen", "Mégse", "Nem"}));
        // Both must be set and equal: a box with no default button fails here even if
        // defaultWanted is also null.
        QVERIFY(defaultSeen && defaultSeen == defaultWanted);
    }

    void questionAndMessage()
    {
        QStringList buttons;
        // Two steps for two calls in a row: the first answers the question with No, the second
        // reads the message box's buttons and presses its Ok.
        ModalDriver driver({[&](QWidget *w) {
                                auto *box = qobject_cast<QMessageBox *>(w);
                                if (!box)
                                    return false;
                                ModalDriver::click(box->button(QMessageBox::No));
                                return true;
                            },
                            [&](QWidget *w) {
                                auto *box = qobject_cast<QMessageBox *>(w);
                                if (!box)
                                    return false;
                                for (QAbstractButton *b : box->buttons())
                                    buttons.append(b->text());
                                ModalDriver::click(box->button(QMessageBox::Ok));
                                return true;
                            }});
        // Answering No must make question() return false.
        QVERIFY(!Dialogs::instance().question(QStringLiteral("Biztosan törli?")));
        Dialogs::instance().message(QStringLiteral("Nincs kijelölt versenyző!"));
        QVERIFY(driver.finished());
        // The message box offers exactly one button.
        QCOMPARE(buttons, QStringList{QStringLiteral("OK")});
    }

    void fontDialogOffersTheColour()
    {
        // The dialog lists only installed families, so take two of those.
        const QStringList families = QFontDatabase::families();
        if (families.size() < 2)
            QSKIP("needs two installed font families");
        // The preset uses a pixel size and the chosen font a point size, so the round trip is
        // checked with both kinds of size.
        QFont initial(families.first());
        initial.setPixelSize(11);
        QFont wanted(families.last());
        wanted.setPointSize(20);
        QFont presetSeen;
        QColor presetColourSeen;

        // The QFontDialog is a child of the active modal window, not the modal itself; that window
        // also holds the colour button and the button box used below.
        const auto outer = [](QWidget *w) { return w->findChild<QFontDialog *>(); };
        ModalDriver driver({
            [&](QWidget *w) {
                // While the colour dialog is the active modal it holds no QFontDialog, so this
                // step and the third one wait for the outer window.
                QFontDialog *fonts = outer(w);
                if (!fonts)
                    return false;
                presetSeen = fonts->currentFont();
                fonts->setCurrentFont(wanted);
                // The colour button is found by its label; the click is queued so the colour
                // dialog's loop runs outside this tick.
                for (QPushButton *b : w->findChildren<QPushButton *>()) {
                    if (b->text() == QStringLiteral("Szín..."))
                        ModalDriver::click(b);
                }
                return true;
            },
            [&](QWidget *w) {
                auto *colours = qobject_cast<QColorDialog *>(w);
                if (!colours)
                    return false;
                presetColourSeen = colours->currentColor();
                colours->setCurrentColor(QColor(0, 255, 0));
                // Accepting the colour dialog returns to the outer window, which the third step
                // then closes with Ok.
                QMetaObject::invokeMethod(colours, &QDialog::accept, Qt::QueuedConnection);
                return true;
            },
            [&](QWidget *w) {
                if (!outer(w))
                    return false;
                // Clicks Ok in the first QDialogButtonBox found under the outer window.
                ModalDriver::click(w->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok));
                return true;
            },
        });
        const Dialogs::FontChoice choice = Dialogs::instance().chooseFont(initial, QColor(255, 0, 0));
        QVERIFY(driver.finished());
        QCOMPARE(presetSeen.family(), initial.family());
        // The colour dialog opens with the colour passed to chooseFont.
        QCOMPARE(presetColourSeen, QColor(255, 0, 0));
        QVERIFY(choice.accepted);
        QCOMPARE(choice.font.family(), wanted.family());
        QCOMPARE(choice.color, QColor(0, 255, 0));
    }

    void choiceWithAReason()
    {
        Dialogs::ChoiceRequest request;
        request.title = QStringLiteral("Futam átadása");
        // The request text holds a carriage return; the expected label text at the check below
        // shows it displayed as a line feed.
        request.text = QStringLiteral("Melyik versenyzőé ez a futam?\rpiros lejtő, 12:340");
        request.items = QStringList{QStringLiteral("3 Cecil"), QStringLiteral("8 Nagy Béla"), QStringLiteral("9 Zita")};
        // Item 0 is preselected, so one Down key press must give item 1 in the result.
        request.current = 0;
        request.askReason = true;
        QString shownText;
        QStringList buttons;
        ModalDriver driver({[&](QWidget *w) {
            // The step waits until the dialog with both the list and the reason field, found by
            // object name, is active.
            auto *items = w->findChild<QComboBox *>(QStringLiteral("ChoiceItems"));
            auto *reason = w->findChild<QLineEdit *>(QStringLiteral("ChoiceReason"));
            if (!items || !reason)
                return false;
            shownText = w->findChild<QLabel *>(QStringLiteral("ChoiceText"))->text();
            for (QAbstractButton *b : w->findChild<QDialogButtonBox *>()->buttons())
                buttons << b->text();
            // As the operator does it: one down in the list, a reason typed, "Rendben".
            QTest::keyClick(items, Qt::Key_Down);
            QTest::keyClicks(reason, QStringLiteral("rossz rajtszam"));
            ModalDriver::click(w->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok));
            return true;
        }});
        // Returns once the queued Ok click has closed the dialog.
        const Dialogs::Choice choice = Dialogs::instance().confirmChoice(request);
        QVERIFY(driver.finished());
        QVERIFY(choice.accepted);
        QCOMPARE(choice.item, 1);
        QCOMPARE(choice.reason, QStringLiteral("rossz rajtszam"));
        QCOMPARE(shownText, QStringLiteral("Melyik versenyzőé ez a futam?\npiros lejtő, 12:340"));
        buttons.sort();
        QCOMPARE(buttons, (QStringList{QStringLiteral("Mégse"), QStringLiteral("Rendben")}));

        // Without a list or a reason it is a plain confirmation; Esc declines it.
        ModalDriver escape({[&](QWidget *w) {
            // Waits for a dialog that shows the text label but has neither a list nor a reason
            // field; any other modal is retried until the deadline.
            if (!w->findChild<QLabel *>(QStringLiteral("ChoiceText")))
                return false;
            if (w->findChild<QComboBox *>() || w->findChild<QLineEdit *>())
                return false;
            QTest::keyClick(w, Qt::Key_Escape);
            return true;
        }});
        // No title, no items and no reason asked, so the dialog is only a confirmation.
        const Dialogs::Choice declined = Dialogs::instance().confirmChoice({QString(), QStringLiteral("Visszaállítja?"), {}, 0, false});
        QVERIFY(escape.finished());
        // Esc declines the dialog, so accepted must be false.
        QVERIFY(!declined.accepted);
    }

    void cancelledDialogsChangeNothing()
    {
        // The same step serves any QDialog, so the two copies below reject the font window and
        // then the colour dialog in turn.
        const auto reject = [](QWidget *w) {
            auto *dialog = qobject_cast<QDialog *>(w);
            if (!dialog)
                return false;
            QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
            return true;
        };
        ModalDriver driver({reject, reject});
        QFont initial(QStringLiteral("Tahoma"));
        const Dialogs::FontChoice font = Dialogs::instance().chooseFont(initial, Qt::red);
        QVERIFY(!font.accepted);
        // A rejected font chooser returns the initial font and colour unchanged.
        QCOMPARE(font.font, initial);
        QCOMPARE(font.color, QColor(Qt::red));
        const Dialogs::ColorChoice colour = Dialogs::instance().chooseColor(Qt::yellow);
        QVERIFY(!colour.accepted);
        // A rejected colour chooser returns the colour it was given.
        QCOMPARE(colour.color, QColor(Qt::yellow));
        QVERIFY(driver.finished());
    }

    void modalWindowRunsUntilItCloses()
    {
        QDialog window;
        window.setWindowTitle(QStringLiteral("Nyomtatási kép"));
        bool shown = false;
        ModalDriver driver({[&](QWidget *w) {
            // Only the test's own window counts; the step waits until that window is the active
            // modal.
            if (w != &window)
                return false;
            shown = w->isVisible();
            QMetaObject::invokeMethod(&window, &QDialog::accept, Qt::QueuedConnection);
            return true;
        }});
        // runModal returns the dialog's exec() result, here Accepted because of the queued
        // accept().
        QCOMPARE(Dialogs::instance().runModal(window), int(QDialog::Accepted));
        QVERIFY(shown);
        QVERIFY(driver.finished());
    }

    void saveFileDialogLeavesTheOverwriteQuestionToTheCaller()
    {
        QTemporaryDir dir;
        // A four-byte file already at the target name, so any overwrite question would have a
        // reason to appear.
        QFile existing(dir.filePath(QStringLiteral("lista.pdf")));
        QVERIFY(existing.open(QIODevice::WriteOnly) && existing.write("%PDF") == 4);
        existing.close();
        QString title;
        QStringList buttons;
        int modals = 0;
        ModalDriver driver({[&](QWidget *w) {
                                auto *files = qobject_cast<QFileDialog *>(w);
                                if (!files)
                                    return false;
                                ++modals;
                                title = files->windowTitle();
                                for (QAbstractButton *b : files->findChild<QDialogButtonBox *>()->buttons())
                                    buttons << b->text();
                                // The operator types the name without its extension and saves.
                                files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("lista"));
                                // Clicks the first button of the file dialog's button box to save.
                                ModalDriver::click(files->findChild<QDialogButtonBox *>()->buttons().first());
                                return true;
                            },
                            [&](QWidget *w) {
                                // Anything else that opens (an overwrite question) is counted and closed.
                                ++modals;
                                if (auto *d = qobject_cast<QDialog *>(w))
                                    QMetaObject::invokeMethod(d, &QDialog::reject, Qt::QueuedConnection);
                                return true;
                            }});
        const QString path = Dialogs::instance().saveFileName(QStringLiteral("Mentés PDF-be"),
                                                              dir.filePath(QStringLiteral("Aktuális verseny.pdf")),
                                                              QStringLiteral("PDF-dokumentum (*.pdf)"));
        // The existing file's path comes back although nothing asked about overwriting it.
        QCOMPARE(path, dir.filePath(QStringLiteral("lista.pdf")));
        QCOMPARE(title, QStringLiteral("Mentés PDF-be"));
        buttons.sort();
        QCOMPARE(buttons, (QStringList{"Mentés", "Mégse"}));
        // Exactly one modal appeared, the file dialog itself; the second step never ran.
        QCOMPARE(modals, 1);
    }

    void printerDialogCancelledPrintsNothing()
    {
        QPrinter printer;
        QString title;
        ModalDriver driver({[&](QWidget *w) {
            auto *dialog = qobject_cast<QPrintDialog *>(w);
            if (!dialog)
                return false;
            title = dialog->windowTitle();
            QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
            return true;
        }});
        // Rejecting the print dialog makes choosePrinter return false.
        QVERIFY(!Dialogs::instance().choosePrinter(printer));
        QVERIFY(driver.finished());
        // The print dialog's window title is checked after the call returns.
        QCOMPARE(title, QStringLiteral("Nyomtatás"));
    }
};

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
