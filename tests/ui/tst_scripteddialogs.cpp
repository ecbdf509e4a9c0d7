/*
 * Tests ScriptedDialogs, a dialog double that installs itself as Dialogs::instance() for as long
 * as it lives. Each test queues answers with the answer* methods and then makes the calls through
 * Dialogs::instance(). It then reads back what was recorded through texts(), calls(),
 * choiceRequests(), pendingAnswers() and unexpected(). A call with no fitting answer does not
 * block: it returns a declining default, logs a warning and adds a line to unexpected(), while an
 * answer of another kind stays queued. Instances nest, with the newest installed and the previous
 * one restored on destruction.
 */
#include "ScriptedDialogs.h"

#include <QDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTest>

class TestScriptedDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Four answers serve five calls, because message() consumes none but is still recorded; that
    // is why texts() ends up with five entries.
    void recordsTextsAndAnswersInOrder()
    {
        ScriptedDialogs dialogs;
        // Constructing the double is enough to install it, with no separate install call.
        QCOMPARE(&Dialogs::instance(), &dialogs);

        // Answers are queued before the calls they serve, in the order those calls will happen.
        dialogs.answerQuestion(true);
        dialogs.answerYesNoCancel(Dialogs::Button::No);
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(20);
        // The answer carries accepted, font and colour; its green differs from the red preset
        // passed later, so the check on the result proves the answer is returned and not the
        // preset.
        dialogs.answerFont({true, font, Qt::green});
        dialogs.answerColor({true, Qt::cyan});

        Dialogs &d = Dialogs::instance();
        d.message(QStringLiteral("Nincs kijelölt versenyző!"));
        QVERIFY(d.question(QStringLiteral("Biztosan törli?")));
        // The scripted No wins over the Cancel passed as the default button.
        QCOMPARE(d.yesNoCancel(QStringLiteral("Archiválás"), QStringLiteral("Mentsük?"), Dialogs::Button::Cancel),
                 Dialogs::Button::No);
        QFont initial(QStringLiteral("Tahoma"));
        initial.setPixelSize(11);
        const Dialogs::FontChoice f = d.chooseFont(initial, Qt::red);
        QVERIFY(f.accepted);
        QCOMPARE(f.font.family(), QStringLiteral("Arial"));
        QCOMPARE(f.color, QColor(Qt::green));
        const Dialogs::ColorChoice c = d.chooseColor(Qt::yellow);
        QVERIFY(c.accepted);
        QCOMPARE(c.color, QColor(Qt::cyan));

        // yesNoCancel records its text and not its title, and the font and colour dialogs have no
        // text, hence the two empty strings at the end.
        QCOMPARE(dialogs.texts(), (QStringList{"Nincs kijelölt versenyző!", "Biztosan törli?", "Mentsük?", "", ""}));
        QCOMPARE(dialogs.calls().size(), 5);
        // Index 2 is the yesNoCancel call, whose title and default button are kept in the call
        // record next to the text.
        QCOMPARE(dialogs.calls().at(2).kind, ScriptedDialogs::Kind::YesNoCancel);
        QCOMPARE(dialogs.calls().at(2).title, QStringLiteral("Archiválás"));
        QCOMPARE(dialogs.calls().at(2).defaultButton, Dialogs::Button::Cancel);
        // The presets are recorded, so a test can see what the dialog was opened with.
        QCOMPARE(dialogs.calls().at(3).font.family(), QStringLiteral("Tahoma"));
        QCOMPARE(dialogs.calls().at(3).color, QColor(Qt::red));
        QCOMPARE(dialogs.calls().at(4).color, QColor(Qt::yellow));
        // All four answers were consumed and no call went unanswered.
        QCOMPARE(dialogs.pendingAnswers(), 0);
        QVERIFY(dialogs.unexpected().isEmpty());
    }

    // ignoreMessage both silences the three expected warnings and fails the test if any of them is
    // not produced, so the list must match what the calls below log.
    void missingOrWrongAnswerIsAMistakeNotABlock()
    {
        ScriptedDialogs dialogs;
        for (const char *what : {"question", "yesNoCancel", "font dialog"})
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no answer queued for ") + QLatin1String(what)));
        QVERIFY(!Dialogs::instance().question(QStringLiteral("Törli?")));
        // With nothing queued, yesNoCancel gives Cancel even though Yes was passed as the default.
        QCOMPARE(Dialogs::instance().yesNoCancel(QString(), QStringLiteral("Menti?"), Dialogs::Button::Yes),
                 Dialogs::Button::Cancel);

        // A colour answer is queued to show that an answer of another kind does not satisfy the
        // font dialog, which declines and hands back its preset colour.
        dialogs.answerColor({true, Qt::blue});
        const Dialogs::FontChoice f = Dialogs::instance().chooseFont(QFont(), Qt::red);
        QVERIFY(!f.accepted);
        QCOMPARE(f.color, QColor(Qt::red));
        // The colour answer is still there for the colour dialog.
        QCOMPARE(dialogs.pendingAnswers(), 1);
        QVERIFY(Dialogs::instance().chooseColor(Qt::red).accepted);

        // Each mistake line holds the dialog kind and, where the call has one, its text; the font
        // dialog has none.
        QCOMPARE(dialogs.unexpected(),
                 (QStringList{"question: Törli?", "yesNoCancel: Menti?", "font dialog"}));
        // clear() empties the mistake list and the call record alike.
        dialogs.clear();
        QVERIFY(dialogs.unexpected().isEmpty());
        QVERIFY(dialogs.calls().isEmpty());
    }

    // confirmChoice returns the queued Choice unchanged, so both the item index and the reason
    // come from the answer and not from the request.
    void choicesAreRecordedAndAnswered()
    {
        ScriptedDialogs dialogs;
        dialogs.answerChoice({true, 1, QStringLiteral("rossz rajtszám")});
        Dialogs::ChoiceRequest request{QStringLiteral("Futam átadása"), QStringLiteral("Kié?"),
                                       {QStringLiteral("3 Cecil"), QStringLiteral("8 Béla")}, 0, true};
        const Dialogs::Choice choice = Dialogs::instance().confirmChoice(request);
        QVERIFY(choice.accepted);
        QCOMPARE(choice.item, 1);
        QCOMPARE(choice.reason, QStringLiteral("rossz rajtszám"));
        QCOMPARE(dialogs.calls().size(), 1);
        QCOMPARE(dialogs.calls().first().kind, ScriptedDialogs::Kind::Choice);
        QCOMPARE(dialogs.calls().first().title, QStringLiteral("Futam átadása"));
        // choiceRequests() keeps the whole request, so the offered items can be compared, not only
        // the title that calls() records.
        QCOMPARE(dialogs.choiceRequests().first().items, request.items);
        // Not queued: declined, and recorded as a mistake.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no answer queued for choice: Kié?")));
        // The queue is now empty, so the same request is declined and logged.
        QVERIFY(!Dialogs::instance().confirmChoice(request).accepted);
        QCOMPARE(dialogs.unexpected(), QStringList{QStringLiteral("choice: Kié?")});
    }

    // The inner double replaces the outer one while it lives, and each destruction restores
    // whichever instance was installed before, ending with the real Dialogs.
    void installsForItsLifetime()
    {
        Dialogs *real = &Dialogs::instance();
        {
            ScriptedDialogs outer;
            {
                ScriptedDialogs inner;
                QCOMPARE(&Dialogs::instance(), &inner);
                Dialogs::instance().message(QStringLiteral("belső"));
                QCOMPARE(inner.texts(), QStringList{QStringLiteral("belső")});
            }
            QCOMPARE(&Dialogs::instance(), &outer);
            // The message reached only the inner double; the outer one recorded nothing.
            QVERIFY(outer.calls().isEmpty());
        }
        QCOMPARE(&Dialogs::instance(), real);
    }

    // answerModal takes a callback that receives the dialog itself and returns its result code,
    // and answerPrinter's callback receives the printer and returns whether it was accepted.
    // Save-file answers are plain strings, used in queue order.
    void scriptsModalWindowsFilesAndPrinters()
    {
        ScriptedDialogs dialogs;
        QDialog window;
        window.setWindowTitle(QStringLiteral("Nyomtatási kép – Aktuális verseny"));
        // The script acts on the window itself and gives its result.
        dialogs.answerModal([](QDialog &d) {
            d.setObjectName(QStringLiteral("seen"));
            return int(QDialog::Accepted);
        });
        dialogs.answerSaveFileName(QStringLiteral("/tmp/lista.pdf"));
        dialogs.answerSaveFileName(QString());
        QString printerName;
        // The lambda captures printerName by reference to prove that the callback received the
        // very printer passed to choosePrinter.
        dialogs.answerPrinter([&](QPrinter &p) {
            printerName = p.docName();
            return true;
        });

        Dialogs &d = Dialogs::instance();
        QCOMPARE(d.runModal(window), int(QDialog::Accepted));
        QCOMPARE(window.objectName(), QStringLiteral("seen"));
        QCOMPARE(d.saveFileName(QStringLiteral("Mentés PDF-be"), QStringLiteral("/tmp/x.pdf"), QStringLiteral("PDF (*.pdf)")),
                 QStringLiteral("/tmp/lista.pdf"));
        QCOMPARE(d.saveFileName(QStringLiteral("Mentés CSV-be"), QStringLiteral("/tmp/x.csv"), QString()), QString());
        QPrinter printer;
        printer.setDocName(QStringLiteral("Oklevelek"));
        QVERIFY(d.choosePrinter(printer));
        QCOMPARE(printerName, QStringLiteral("Oklevelek"));

        // Four calls are recorded: the modal window, two save prompts and the printer. A modal
        // call's title is the window title, and a save prompt's text is the proposed path.
        QCOMPARE(dialogs.calls().size(), 4);
        QCOMPARE(dialogs.calls().at(0).kind, ScriptedDialogs::Kind::Modal);
        QCOMPARE(dialogs.calls().at(0).title, window.windowTitle());
        QCOMPARE(dialogs.calls().at(1).kind, ScriptedDialogs::Kind::SaveFile);
        QCOMPARE(dialogs.calls().at(1).title, QStringLiteral("Mentés PDF-be"));
        QCOMPARE(dialogs.calls().at(1).text, QStringLiteral("/tmp/x.pdf"));
        // Index 3 is the printer, because index 2 is the second save prompt.
        QCOMPARE(dialogs.calls().at(3).kind, ScriptedDialogs::Kind::Printer);
        QVERIFY(dialogs.unexpected().isEmpty());
    }

    // Unscripted, a modal window returns Rejected without being shown, a save prompt returns an
    // empty name and the printer dialog returns false; each logs a warning and a mistake line
    // built from its kind and title.
    void unscriptedWindowsFilesAndPrintersAreMistakes()
    {
        ScriptedDialogs dialogs;
        // fromUtf8 is used because one expected text holds a non-ASCII letter, which QLatin1String
        // would not decode correctly from UTF-8 source.
        for (const char *what : {"modal window: Lista", "save file: Mentés", "printer dialog"})
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no answer queued for ") + QString::fromUtf8(what)));
        QDialog window;
        window.setWindowTitle(QStringLiteral("Lista"));
        QCOMPARE(Dialogs::instance().runModal(window), int(QDialog::Rejected));
        QVERIFY(!window.isVisible());
        QCOMPARE(Dialogs::instance().saveFileName(QStringLiteral("Mentés"), QString(), QString()), QString());
        QPrinter printer;
        QVERIFY(!Dialogs::instance().choosePrinter(printer));
        QCOMPARE(dialogs.unexpected(), (QStringList{"modal window: Lista", "save file: Mentés", "printer dialog"}));
    }
};

QTEST_MAIN(TestScriptedDialogs)
#include "tst_scripteddialogs.moc"
