// The main window as a screen reader or a black-box tool meets it, through Qt's accessibility
// interface: the mode buttons switch the mode whichever way they are switched, the race page's time and
// name labels, the link-state caption, the version label and the status line expose their text, lamps
// expose whether they are lit, a lookup box is chosen from the keyboard, and the record editor's
// buttons are reached from the keyboard.

#include "ArchivFrm.h"
#include "DBControls.h"
#include "LaneCycle.h"
#include "MainFrm.h"
#include "RaceTime.h"
#include "RegisterMirror.h"
#include "StationHome.h"
#include "ShellTexts.h"
#include "TVFrm.h"
#include "VersionText.h"

#include <QAbstractItemView>
#include <QToolButton>
#include <QAccessible>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

QAccessibleInterface *accessible(QObject *object)
{
    return QAccessible::queryAccessibleInterface(object);
}

// What a screen reader reads of a control: its name, its value and, where it has one, its text.
QString valueOf(QObject *object)
{
    QAccessibleInterface *iface = accessible(object);
    return iface ? iface->text(QAccessible::Value) : QStringLiteral("<no interface>");
}

QString textOf(QObject *object)
{
    QAccessibleInterface *iface = accessible(object);
    if (!iface || !iface->textInterface())
        return QStringLiteral("<no text>");
    return iface->textInterface()->text(0, iface->textInterface()->characterCount());
}

// The first descendant in the accessibility tree with that role and name.
QAccessibleInterface *findAccessible(QAccessibleInterface *root, QAccessible::Role role, const QString &name)
{
    if (!root)
        return nullptr;
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface *child = root->child(i);
        if (!child)
            continue;
        if (child->role() == role && child->text(QAccessible::Name) == name)
            return child;
        if (QAccessibleInterface *found = findAccessible(child, role, name))
            return found;
    }
    return nullptr;
}

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT

    std::unique_ptr<StationHome> m_home;
    std::unique_ptr<TTVForm> m_board;
    std::unique_ptr<TMainForm> m_form;

    // The station on a fresh database with the real scoreboard; the cycle stands still (nothing here
    // needs the PLC) and the race page is in front.
    void startStation()
    {
        m_form = std::make_unique<TMainForm>();
        m_board = std::make_unique<TTVForm>();
        m_form->attachScoreboard(m_board.get());
        m_form->show();
        QTRY_VERIFY(m_form->startupDone());
        m_form->Timer1->stop();
        m_board->hide(); // so that switching to race mode has to show it again
        QCoreApplication::processEvents(); // the platform's answers to the show and the hide
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    }

    // Participants entered as the data store holds them (entering through the editor has its own test).
    void addParticipant(int number, const QString &name)
    {
        DataSet *p = m_form->Data->CsuszokT;
        QVERIFY(p->append());
        QVERIFY(p->setValue(QStringLiteral("Rajtszám"), number));
        QVERIFY(p->setValue(QStringLiteral("Név"), name));
        QVERIFY2(p->post(), qPrintable(p->lastError()));
    }

    // Runs `work` on the modal window once it is up, from inside its event loop.
    static void whenModal(std::function<void(QWidget *)> work)
    {
        auto *poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, poll, [poll, work] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                poll->deleteLater();
                poll->stop();
                work(modal);
            }
        });
        poll->start(10);
    }

    void switchMode(QToolButton *button, const QString &way)
    {
        if (way == QLatin1String("mouse")) {
            QTest::mouseClick(button, Qt::LeftButton);
        } else if (way == QLatin1String("space")) {
            button->setFocus();
            QTest::keyClick(button, Qt::Key_Space);
        } else {
            QAccessibleActionInterface *actions = accessible(button)->actionInterface();
            QVERIFY(actions);
            const QStringList names = actions->actionNames();
            QVERIFY2(!names.isEmpty(), "no accessible action");
            actions->doAction(names.first()); // what a screen reader's "activate" does
        }
    }

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<StationHome>();
        QVERIFY(m_home->isValid());
    }

    void cleanup()
    {
        m_form.reset();
        m_board.reset();
        const QStringList shown = m_home->dialogs().texts();
        QVERIFY2(shown.isEmpty(), qPrintable(shown.join(QLatin1Char('\n'))));
        m_home.reset();
    }

    void modeButtonsSwitchTheMode_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("mouse") << "mouse";
        QTest::newRow("space") << "space";
        QTest::newRow("accessible action") << "accessible";
    }

    void modeButtonsSwitchTheMode()
    {
        QFETCH(QString, way);
        startStation();
        RegisterMirror *registers = m_form->Registers;
        addParticipant(7, QStringLiteral("Kiss Anna"));

        switchMode(m_form->VersenyVanBtn, way);
        QTRY_VERIFY(m_form->Cycle->raceMode());
        QVERIFY(m_form->VersenyVanBtn->isChecked());
        QVERIFY(accessible(m_form->VersenyVanBtn)->state().checked);
        QCOMPARE(registers->answer(RegisterMirror::Output::Answer1), 1);
        QCOMPARE(registers->answer(RegisterMirror::Output::Answer2), 1);
        QVERIFY(m_board->isVisible()); // race mode shows the scoreboard

        // Armed, then "Verseny!" once more, the same way: the slide is no longer armed.
        QVERIFY(m_form->Data->Mem1T->edit());
        QVERIFY(m_form->Data->Mem1T->setValue(QStringLiteral("Csuszo1ID"), 1));
        m_form->OkBtn1->click();
        QCOMPARE(registers->answer(RegisterMirror::Output::Answer1), 2);
        if (way != QLatin1String("accessible")) { // a toggle cannot switch off the button that is down
            switchMode(m_form->VersenyVanBtn, way);
            QTRY_COMPARE(registers->answer(RegisterMirror::Output::Answer1), 1);
            QVERIFY(m_form->VersenyVanBtn->isChecked());
        }

        switchMode(m_form->ToolButton7, way);
        QTRY_VERIFY(!m_form->Cycle->raceMode());
        QVERIFY(m_form->ToolButton7->isChecked());
        QVERIFY(!m_form->VersenyVanBtn->isChecked());
        QCOMPARE(registers->answer(RegisterMirror::Output::Answer1), 0);
        QCOMPARE(registers->answer(RegisterMirror::Output::Answer2), 0);
    }

    void labelsExposeTheirText()
    {
        startStation();
        addParticipant(7, QStringLiteral("Kiss Anna"));
        addParticipant(12, QStringLiteral("Nagy Béla"));
        DataSet *red = m_form->Data->Mem1T;
        QVERIFY(red->edit() && red->setValue(QStringLiteral("Csuszo1ID"), 1)
                && red->setValue(QStringLiteral("Ido1"), RaceTime::fromHundredths(1234)) && red->post());
        DataSet *yellow = m_form->Data->Mem2T;
        QVERIFY(yellow->edit() && yellow->setValue(QStringLiteral("Csuszo2ID"), 2) && yellow->post());

        const QList<std::pair<QWidget *, QString>> shown{
            {m_form->Ido1, QStringLiteral("12:340")},
            {m_form->DBText1, QStringLiteral("Kiss Anna")},
            {m_form->Ido2, QString()},
            {m_form->DBText2, QStringLiteral("Nagy Béla")},
            {m_form->Version, VersionText()},
        };
        for (const auto &[label, text] : shown) {
            QCOMPARE(valueOf(label), text);
            QCOMPARE(textOf(label), text);
            // The name still says which control it is.
            QCOMPARE(accessible(label)->text(QAccessible::Name), label->objectName());
        }

        // The link-state caption and the status line follow what they show.
        Q_EMIT m_form->Plc->OnChangeState(TraModBusTCPClient::SocketState::Closed,
                                          TraModBusTCPClient::SocketState::Connecting);
        QCOMPARE(valueOf(m_form->Panel1->captionLabel()), QStringLiteral("Connecting..."));
        QCOMPARE(textOf(m_form->Panel1->captionLabel()), QStringLiteral("Connecting..."));
        m_form->showStatus(ShellTexts::StatusOpening);
        QCOMPARE(valueOf(m_form->Info), ShellTexts::StatusOpening);
        QCOMPARE(textOf(m_form->Info), ShellTexts::StatusOpening);
    }

    // A participant's name is shown as typed: characters that look like formatting stay characters.
    void namesOnTheSlidesAreText()
    {
        startStation();
        const QString name = QStringLiteral("<b>Zoli</b> & <i>Ági</i>");
        addParticipant(3, name);
        DataSet *red = m_form->Data->Mem1T;
        QVERIFY(red->edit() && red->setValue(QStringLiteral("Csuszo1ID"), 1) && red->post());
        QCOMPARE(valueOf(m_form->DBText1), name);
        QCOMPARE(textOf(m_form->DBText1), name);
    }

    void lampsExposeLitOrDark()
    {
        startStation();
        for (TLed *led : {m_form->PortOpen, m_form->PlcOk, m_form->Szirena1, m_form->PirosLampa1, m_form->ZoldLampa1,
                          m_form->Szirena2, m_form->PirosLampa2, m_form->ZoldLampa2}) {
            QAccessibleInterface *iface = accessible(led);
            QVERIFY(iface);
            QCOMPARE(iface->text(QAccessible::Name), led->objectName());
            QCOMPARE(iface->role(), QAccessible::Indicator);
            QVERIFY(!iface->state().checked);
            QCOMPARE(iface->text(QAccessible::Value), QStringLiteral("sötét"));
        }
        // The red slide's lamps from the PLC's lamp register: 6 lights the red and the green lamp.
        m_form->Registers->setInputs({0, 0, 0, 0, 6, 0});
        m_form->Cycle->Timer1Timer();
        m_form->Timer1->stop();
        QCOMPARE(valueOf(m_form->PirosLampa1), QStringLiteral("világít"));
        QVERIFY(accessible(m_form->PirosLampa1)->state().checked);
        QCOMPARE(valueOf(m_form->ZoldLampa1), QStringLiteral("világít"));
        QCOMPARE(valueOf(m_form->Szirena1), QStringLiteral("sötét"));
        QVERIFY(!accessible(m_form->Szirena1)->state().checked);
    }

    void lookupBoxIsChosenFromTheKeyboard_data()
    {
        QTest::addColumn<int>("downs");
        QTest::addColumn<QString>("chosen"); // start number in the box
        QTest::addColumn<int>("id");
        QTest::newRow("first row") << 0 << "7" << 1;
        QTest::newRow("second row") << 1 << "12" << 2;
    }

    void lookupBoxIsChosenFromTheKeyboard()
    {
        QFETCH(int, downs);
        QFETCH(QString, chosen);
        QFETCH(int, id);
        startStation();
        addParticipant(7, QStringLiteral("Kiss Anna"));
        addParticipant(12, QStringLiteral("Nagy Béla"));
        DBLookupCombo *box = m_form->Rajtszam1;
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());

        // Open the list, go down to the row, take it with Enter.
        QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
        QTRY_VERIFY(box->view()->isVisible());
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(box->view(), Qt::Key_Down);
        // The row Enter takes is the one the operator sees highlighted.
        const QModelIndexList highlighted = box->view()->selectionModel()->selectedRows();
        QCOMPARE(highlighted.size(), 1);
        QCOMPARE(highlighted.first().data().toString(), chosen);
        QTest::keyClick(box->view(), Qt::Key_Return);
        QTRY_VERIFY(!box->view()->isVisible());

        QCOMPARE(box->currentText(), chosen);
        QCOMPARE(m_form->Data->Mem1T->value(QStringLiteral("Csuszo1ID")).toInt(), id);
        QCOMPARE(valueOf(box), chosen);
        QCOMPARE(m_form->DBText1->text(), id == 1 ? QStringLiteral("Kiss Anna") : QStringLiteral("Nagy Béla"));
    }

    void recordEditorButtonsAreReachable_data()
    {
        QTest::addColumn<bool>("accessibleAction");
        QTest::newRow("Tab and Enter") << false;
        QTest::newRow("accessible press") << true;
    }

    void recordEditorButtonsAreReachable()
    {
        // "Nevezés" from the keyboard: the start number is offered, the name typed, then the buttons.
        QFETCH(bool, accessibleAction);
        startStation();
        QString focusedAfterName;
        QString rendben;
        QString megse;
        bool focusable = false;
        whenModal([&](QWidget *editor) {
            if (!QTest::qWaitForWindowActive(editor))
                return editor->close(), void();
            QAccessibleInterface *tree = accessible(editor);
            QAccessibleInterface *ok = findAccessible(tree, QAccessible::Button, QStringLiteral("Rendben"));
            QAccessibleInterface *cancel = findAccessible(tree, QAccessible::Button, QStringLiteral("Mégse"));
            rendben = ok ? ok->text(QAccessible::Name) : QString();
            megse = cancel ? cancel->text(QAccessible::Name) : QString();
            focusable = ok && cancel && ok->state().focusable && cancel->state().focusable;
            // A late activation left over from the windows of earlier tests must not take the keys
            // away; no events are handled while the keys below are sent.
            QApplication::setActiveWindow(editor);
            QWidget *first = editor->focusWidget();
            QTest::keyClick(first, Qt::Key_Tab);
            QTest::keyClicks(editor->focusWidget(), QStringLiteral("Kiss Anna"));
            QTest::keyClick(editor->focusWidget(), Qt::Key_Tab);
            QWidget *now = editor->focusWidget();
            focusedAfterName = now ? now->objectName() : QString();
            if (accessibleAction && ok)
                ok->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            else if (now)
                QTest::keyClick(now, Qt::Key_Return);
            // The press of an accessible action comes a moment later; whatever happened, the editor
            // must not stay open.
            if (!QTest::qWaitFor([editor] { return !editor->isVisible(); }, 5000))
                editor->close();
        });
        m_form->ToolButton1->setFocus();
        QTest::keyClick(m_form->ToolButton1, Qt::Key_Space); // runs the editor modally

        QCOMPARE(rendben, QStringLiteral("Rendben"));
        QCOMPARE(megse, QStringLiteral("Mégse"));
        QVERIFY(focusable);
        QCOMPARE(focusedAfterName, QStringLiteral("OkBtn"));
        DataSet *p = m_form->Data->CsuszokT;
        QCOMPARE(p->recordCount(), 1);
        QCOMPARE(p->text(QStringLiteral("Rajtszám")), QStringLiteral("1"));
        QCOMPARE(p->text(QStringLiteral("Név")), QStringLiteral("Kiss Anna"));
    }

    void archiveDialogButtonsAreReachable()
    {
        // The name, Tab, the remark, Tab: "Archiválás" has the focus and Space presses it.
        TArchiveForm dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QApplication::setActiveWindow(&dialog);
        dialog.VersenyName->setFocus();
        QTest::keyClicks(dialog.VersenyName, QStringLiteral("Tavaszi futam"));
        QTest::keyClick(dialog.VersenyName, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), dialog.DBMemo1);
        QTest::keyClicks(dialog.DBMemo1, QStringLiteral("Napos reggel"));
        QTest::keyClick(dialog.DBMemo1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), dialog.ToolButton1);
        QAccessibleInterface *button = accessible(dialog.ToolButton1);
        QCOMPARE(button->text(QAccessible::Name), QStringLiteral("Archiválás"));
        QVERIFY(button->state().focused);
        QVERIFY(accessible(dialog.ToolButton4)->state().focusable);
        QTest::keyClick(dialog.ToolButton1, Qt::Key_Space);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.raceName(), QStringLiteral("Tavaszi futam"));
        QCOMPARE(dialog.remark(), QStringLiteral("Napos reggel"));
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
