/*
 * Drives the participant list's tool buttons against a freshly opened race database and scripted
 * dialogs, checking start-number proposals, entry, editing and deletion. Each test gets its own
 * database, dialog script and Participants object from init, and cleanup deletes them in reverse
 * order. runEditor registers a handler for the modal editor before pressing the button. The
 * handler reads the window title and the proposed number, optionally types a name, then clicks OK
 * or Esc. Results are read back both through the CsuszokT data set and through raw dumps of the
 * "Csúszók" table.
 */
#include "RaceFixture.h"

#include "DBControls.h"
#include "Participants.h"
#include "ScriptedDialogs.h"
#include "TorzsEdt.h"

#include <QPushButton>
#include <QTest>

// Participants: "Nevezés" with the next start number, "Javít", "Töröl" and its refusal when the
// participant already has a run.
class TestParticipants : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void nextStartNumber_data();
    void nextStartNumber();
    void enteredParticipantIsStored();
    void cancelKeepsListAndNumber();
    void editOfEmptyListEntersNew();
    void editStoresUsedNumber();
    void deleteRefusedWithRun_data();
    void deleteRefusedWithRun();
    void deleteWithoutRun_data();
    void deleteWithoutRun();
    void deleteOnEmptyListDoesNothing();

private:
    // Runs "Nevezés" (or "Javít"), reads the proposed start number, optionally types a name and
    // stores or cancels.
    struct EditorRun
    {
        // Passed to whenModal as its out-parameter for an editor that never appeared; every test
        // asserts it stays false.
        bool missed = false;
        QString title;
        QString proposed;
    };
    EditorRun runEditor(bool newRecord, const QString &name, bool store);

    RaceDatabase *m_db = nullptr;
    ScriptedDialogs *m_dialogs = nullptr;
    Participants *m_participants = nullptr;
};

void TestParticipants::init()
{
    m_db = new RaceDatabase;
    QVERIFY(m_db->open());
    m_dialogs = new ScriptedDialogs;
    // Participants works on m_db->data, so cleanup deletes it before the database it points into.
    m_participants = new Participants(&m_db->data, nullptr);
}

void TestParticipants::cleanup()
{
    // Reverse of init: the Participants object goes first, the database last.
    delete m_participants;
    delete m_dialogs;
    delete m_db;
}

TestParticipants::EditorRun TestParticipants::runEditor(bool newRecord, const QString &name, bool store)
{
    EditorRun run;
    // The handler is registered before the button is pressed so that it is in place when the modal
    // editor opens. The proposed number is read before any typing, so it shows what the editor
    // offered.
    whenModal<TTorzsEdit>(
        [&](TTorzsEdit *e) {
            run.title = e->windowTitle();
            run.proposed = qobject_cast<DBEdit *>(e->controlFor(QStringLiteral("Rajtszám")))->text();
            // An empty name leaves the name field untouched; the second run in
            // cancelKeepsListAndNumber only checks the proposal and then cancels.
            if (!name.isEmpty()) {
                auto *memo = qobject_cast<DBMemo *>(e->controlFor(QStringLiteral("Név")));
                memo->setFocus();
                memo->selectAll();
                typeText(memo, name);
            }
            QTest::mouseClick(store ? e->OkBtn : e->EscBtn, Qt::LeftButton);
        },
        &run.missed);
    // newRecord chooses "Nevezés" (ToolButton1Click); otherwise "Javít" (ToolButton2Click).
    if (newRecord)
        m_participants->ToolButton1Click();
    else
        m_participants->ToolButton2Click();
    return run;
}

void TestParticipants::nextStartNumber_data()
{
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<QString>("sort");
    QTest::addColumn<QString>("proposed");
    // The proposal is the highest number plus one, never a gap. For example, 1, 2, 7 gives 8
    // whatever the entry order or the list's sort, and an empty list starts at 1.
    QTest::newRow("no participants") << QList<int>{} << "" << "1";
    QTest::newRow("1, 2, 7: gaps are not filled") << QList<int>{1, 2, 7} << "" << "8";
    QTest::newRow("entered out of order") << QList<int>{7, 1, 2} << "" << "8";
    QTest::newRow("sorted by name") << QList<int>{7, 1, 2} << "Név" << "8";
    QTest::newRow("sorted by number descending") << QList<int>{1, 2, 7} << "Rajtszám DESC" << "8";
    QTest::newRow("sorted by number") << QList<int>{1, 2, 7} << "Rajtszám" << "8";
}

void TestParticipants::nextStartNumber()
{
    QFETCH(QList<int>, numbers);
    QFETCH(QString, sort);
    QFETCH(QString, proposed);
    const QStringList names{QStringLiteral("Cecília"), QStringLiteral("Ádám"), QStringLiteral("Béla")};
    for (int i = 0; i < numbers.size(); ++i) {
        // Rows entered directly get their number proposed and then overwritten, as in the editor.
        QVERIFY(m_db->data.CsuszokT->append());
        QVERIFY(m_db->data.CsuszokT->setValue(QStringLiteral("Rajtszám"), numbers.at(i)));
        QVERIFY(m_db->data.CsuszokT->setValue(QStringLiteral("Név"), names.at(i)));
        QVERIFY(m_db->data.CsuszokT->post());
    }
    // The sort set here is replaced by ascending "Rajtszám" once the editor has run, as the check
    // below shows.
    m_db->data.CsuszokT->setSort(sort);

    const EditorRun run = runEditor(true, QStringLiteral("Új Ember"), true);
    QVERIFY(!run.missed);
    QCOMPARE(run.title, QStringLiteral("Új Csuszok adat"));
    QCOMPARE(run.proposed, proposed);
    // nextStartNumber gives the same number that the editor showed.
    QCOMPARE(m_participants->nextStartNumber(), proposed.toInt());
    QCOMPARE(m_db->data.CsuszokT->sort(), QStringLiteral("Rajtszám")); // the list is left by ascending number
    QCOMPARE(m_db->data.CsuszokT->recordCount(), numbers.size() + 1);
    // After storing, the current row is the new participant, carrying the proposed number.
    QCOMPARE(m_db->data.CsuszokT->value(QStringLiteral("Rajtszám")).toString(), proposed);
    // With the list sorted by ascending number, the new highest number is the last row.
    m_db->data.CsuszokT->last();
    QCOMPARE(m_db->data.CsuszokT->value(QStringLiteral("Név")).toString(), QStringLiteral("Új Ember"));
}

void TestParticipants::enteredParticipantIsStored()
{
    EditorRun run = runEditor(true, QStringLiteral("Árvíztűrő Tünde"), true);
    QVERIFY(!run.missed);
    run = runEditor(true, QStringLiteral("Őri Ödön"), true);
    QVERIFY(!run.missed);
    QCOMPARE(run.proposed, QStringLiteral("2"));
    // Dump rows read CsuszoID|Rajtszám|Név, ordered by CsuszoID.
    QCOMPARE(m_db->dump(QStringLiteral("Csúszók"), QStringLiteral("CsuszoID")),
             (QStringList{QStringLiteral("1|1|Árvíztűrő Tünde"), QStringLiteral("2|2|Őri Ödön")}));
    QVERIFY(m_dialogs->calls().isEmpty());
}

void TestParticipants::cancelKeepsListAndNumber()
{
    QVERIFY(m_db->addParticipant(4, QStringLiteral("Kiss Péter")));
    const QStringList before = m_db->dump(QStringLiteral("Csúszók"), QStringLiteral("CsuszoID"));

    EditorRun run = runEditor(true, QStringLiteral("Meggondolta magát"), false);
    QVERIFY(!run.missed);
    // Only number 4 exists, so 5 is proposed. Cancelling does not use the number up, so the next
    // run proposes 5 again.
    QCOMPARE(run.proposed, QStringLiteral("5"));
    QCOMPARE(m_db->data.CsuszokT->recordCount(), 1);
    QCOMPARE(m_db->dump(QStringLiteral("Csúszók"), QStringLiteral("CsuszoID")), before);

    run = runEditor(true, QString(), false);
    QVERIFY(!run.missed);
    QCOMPARE(run.proposed, QStringLiteral("5"));
}

void TestParticipants::editOfEmptyListEntersNew()
{
    // "Javít" with nobody in the list enters a new participant, numbered the same way.
    const EditorRun run = runEditor(false, QStringLiteral("Első Éva"), true);
    QVERIFY(!run.missed);
    // The edit title appears even though the list was empty and a new participant was entered.
    QCOMPARE(run.title, QStringLiteral("Egy Csuszok adat"));
    QCOMPARE(run.proposed, QStringLiteral("1"));
    QCOMPARE(m_db->dump(QStringLiteral("Csúszók"), QStringLiteral("CsuszoID")), QStringList{QStringLiteral("1|1|Első Éva")});
}

void TestParticipants::editStoresUsedNumber()
{
    // Start numbers are not checked for uniqueness: two participants may show the same one.
    QVERIFY(m_db->addParticipant(1, QStringLiteral("Egy")));
    QVERIFY(m_db->addParticipant(2, QStringLiteral("Kettő")));
    // locate makes "Kettő" the current row, so "Javít" opens the editor on that participant.
    QVERIFY(m_db->data.CsuszokT->locate(QStringLiteral("Név"), QStringLiteral("Kettő")));
    bool missed = false;
    whenModal<TTorzsEdit>(
        [&](TTorzsEdit *e) {
            auto *number = qobject_cast<DBEdit *>(e->controlFor(QStringLiteral("Rajtszám")));
            number->setFocus();
            number->selectAll();
            typeText(number, QStringLiteral("1"));
            QTest::mouseClick(e->OkBtn, Qt::LeftButton);
        },
        &missed);
    m_participants->ToolButton2Click();
    QVERIFY(!missed);
    // "Kettő" keeps CsuszoID 2 but now shares start number 1 with "Egy".
    QCOMPARE(m_db->dump(QStringLiteral("Csúszók"), QStringLiteral("CsuszoID")),
             (QStringList{QStringLiteral("1|1|Egy"), QStringLiteral("2|1|Kettő")}));
}

void TestParticipants::deleteRefusedWithRun_data()
{
    QTest::addColumn<QString>("slide");
    QTest::newRow("red slide") << Texts::SlideRed;
    QTest::newRow("yellow slide") << Texts::SlideYellow;
}

void TestParticipants::deleteRefusedWithRun()
{
    QFETCH(QString, slide);
    const int runner = m_db->addParticipant(1, QStringLiteral("Futó Feri"));
    const int other = m_db->addParticipant(2, QStringLiteral("Másik Mari"));
    // A red-slide run by another participant is present too, so the refusal must depend on this
    // participant's own runs.
    QVERIFY(m_db->addRun(other, 1500, Texts::SlideRed));
    QVERIFY(m_db->addRun(runner, 1234, slide));
    // The runs data set is set to its first row; recNo is checked after the delete attempt.
    QVERIFY(m_db->data.CsuszasT->moveTo(0)); // the runs grid stands elsewhere; the check must not move it
    QVERIFY(m_db->data.CsuszokT->locate(QStringLiteral("CsuszoID"), runner));

    m_participants->ToolButton8Click();
    // The refusal is a single plain message; no Yes/No question is asked.
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("Már van csúszásideje, nem törölhetem.")});
    QCOMPARE(m_dialogs->calls().first().kind, ScriptedDialogs::Kind::Message);
    QCOMPARE(m_db->count(QStringLiteral("Csúszók")), 2);
    QCOMPARE(m_db->data.CsuszokT->recordCount(), 2);
    QCOMPARE(m_db->data.CsuszasT->recNo(), 0);
}

void TestParticipants::deleteWithoutRun_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("confirmed") << true;
    QTest::newRow("declined") << false;
}

void TestParticipants::deleteWithoutRun()
{
    QFETCH(bool, yes);
    const int runner = m_db->addParticipant(1, QStringLiteral("Futó Feri"));
    const int idle = m_db->addParticipant(2, QStringLiteral("Néző Nóra"));
    QVERIFY(m_db->addRun(runner, 1234, Texts::SlideRed));
    QVERIFY(m_db->data.CsuszokT->locate(QStringLiteral("CsuszoID"), idle));

    // The scripted answer is queued before the click, because the confirmation is asked during
    // ToolButton8Click.
    m_dialogs->answerYesNoCancel(yes ? Dialogs::Button::Yes : Dialogs::Button::No);
    m_participants->ToolButton8Click();
    // The question uses \r line breaks and names the current participant's start number and name.
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("Biztos benne?\rTényleg törölni akarja?\r\rNevezés: 2\rNév: Néző Nóra\r")});
    QCOMPARE(m_db->count(QStringLiteral("Csúszók")), yes ? 1 : 2);
    QCOMPARE(m_db->data.CsuszokT->recordCount(), yes ? 1 : 2);
}

void TestParticipants::deleteOnEmptyListDoesNothing()
{
    // With no participants, no question or message appears, and CsuszokT is not left in an edit
    // state.
    m_participants->ToolButton8Click();
    QVERIFY(m_dialogs->calls().isEmpty());
    QVERIFY(m_dialogs->unexpected().isEmpty());
    QCOMPARE(m_db->data.CsuszokT->state(), DataSet::State::Browse);
    QCOMPARE(m_db->count(QStringLiteral("Csúszók")), 0);
}

QTEST_MAIN(TestParticipants)
#include "tst_participants.moc"
