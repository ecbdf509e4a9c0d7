/*
 * Exercises Corrections against a newly built RaceDatabase for every test. Each database has two
 * participants with start numbers 7 and 8, three runs whose ids come out as 1 to 3, and a clock
 * fixed at 11:30:00, so every correction row's timestamp is known. Tests call Corrections directly
 * or through CorrectionsPanel, DoubtfulNotice and ScriptedDialogs. They then read back the raw
 * tables with dump and correctionRow, the rankings and current-runner records through the data
 * sets, and the signals through QSignalSpy. state() snapshots all of this as text, so a refused or
 * failed correction can be shown to change nothing. Triggers that raise an abort are created on
 * the connection to make one chosen insert, update or delete fail partway through.
 */
#include "RaceFixture.h"

#include "AccessibleLabel.h"
#include "Archiver.h"
#include "Corrections.h"
#include "CorrectionsPanel.h"
#include "DataGrid.h"
#include "DoubtfulNotice.h"
#include "RaceTexts.h"
#include "ScriptedDialogs.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace C = Texts::Corrections;

// Corrections of runs: giving a run to another participant, voiding it and restoring it, each seen in
// the runs table, both rankings, the current-runner record and the corrections table; a failure in the
// middle of any of them (injected by a trigger) leaves all of it as it was; doubtful times accepted and
// rejected; what archiving does to the corrections; and the operator's side through the dialog seam.
class TestCorrections : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QTest calls this before every test function and before each data row of a data-driven one,
    // so every test starts on a newly built database with ids counted from 1.
    void init();
    // Called after each test function and each data row; it clears the clock source set in init
    // and frees what init created.
    void cleanup();

    void reassignGivesTheRunToAnother();
    void reassignWhileArmedKeepsTheWaitingParticipant();
    void voidAndRestoreKeepTheRunWhole();
    void restoredOnlyOnce();
    void restoreNeedsTheParticipant();
    // Each row pairs an operation with the SQL of a trigger that aborts one of that operation's
    // writes.
    void failureInTheMiddleChangesNothing_data();
    void failureInTheMiddleChangesNothing();
    // The rows choose accept or reject for the same held time.
    void doubtfulTimeAcceptedOrRejected_data();
    void doubtfulTimeAcceptedOrRejected();
    void noMinimumNoDoubt();
    void archivingLeavesTheCorrectionsAndClosesThem();
    void operatorConfirmsThroughTheDialogs();
    void panelButtonsFollowTheSelection();
    void namesInTheNoticeAreText();

private:
    // Everything a correction may change, as text: the runs and corrections tables straight from the
    // database, the two rankings and the two current-runner records as the data sets show them.
    QStringList state();
    // Gives one line per ranking row, with start number and time as the data set formats them, in
    // the data set's own order.
    QStringList ranking(DataSet *q) const;
    // Slide 1 reads the red record; any other number reads the yellow one.
    QString runner(int slide) const;
    // The red record showing participant's run of `hundredths`, as the cycle leaves it.
    void showOnRed(int participant, int hundredths, qint64 runId);
    // Reads one Javítások row straight from the connection, bypassing the corrections list data
    // set.
    QString correctionRow(int id);

    // Owned by the test: created in init and deleted in cleanup after m_corrections, which is
    // built on its StationData.
    RaceDatabase *m_db = nullptr;
    // The operator tests script answers on it and read back what was asked through calls,
    // choiceRequests, texts and unexpected.
    ScriptedDialogs *m_dialogs = nullptr;
    // Built on the database's StationData, so it has to be deleted before m_db.
    Corrections *m_corrections = nullptr;
    // Participant ids returned by addParticipant in init; ranking() and runner() print the start
    // numbers, 7 and 8, not these ids.
    int m_anna = 0;
    int m_bela = 0;
};

void TestCorrections::init()
{
    m_db = new RaceDatabase;
    QVERIFY(m_db->open());
    StationData &d = m_db->data;
    // Each current-runner record gets one posted row, so runner() has a record to read and
    // showOnRed has one to edit.
    for (MemDataSet *record : {d.Mem1T, d.Mem2T})
        QVERIFY(record->open() && record->append() && record->post());
    m_dialogs = new ScriptedDialogs;
    m_corrections = new Corrections(&d);
    m_anna = m_db->addParticipant(7, QStringLiteral("Kiss Anna"));
    m_bela = m_db->addParticipant(8, QStringLiteral("Nagy Béla"));
    // Added in this order, the runs get ids 1, 2 and 3: red 15:000, red 14:000 and yellow 16:000,
    // with times given in hundredths.
    QVERIFY(m_db->addRun(m_anna, 1500, Texts::SlideRed, QDateTime(QDate(2026, 6, 1), QTime(10, 0, 1))));
    QVERIFY(m_db->addRun(m_bela, 1400, Texts::SlideRed, QDateTime(QDate(2026, 6, 1), QTime(10, 0, 2))));
    QVERIFY(m_db->addRun(m_anna, 1600, Texts::SlideYellow, QDateTime(QDate(2026, 6, 1), QTime(10, 0, 3))));
    // The rankings are requeried so that they include the runs just added before any state()
    // snapshot.
    QVERIFY(d.Rangsor1T->requery() && d.Rangsor2T->requery());
    QVERIFY(d.JavitasokT->isActive());
    // Every correction, held time and accepted run is stamped 11:30:00 from this source, and the
    // expected rows depend on that.
    Clock::setSourceForTests([] { return QDateTime(QDate(2026, 6, 1), QTime(11, 30, 0)); });
}

void TestCorrections::cleanup()
{
    // Passing an empty function clears the source set in init.
    Clock::setSourceForTests({});
    // Corrections goes first, since it was built on m_db's data.
    delete m_corrections;
    delete m_dialogs;
    delete m_db;
}

QStringList TestCorrections::ranking(DataSet *q) const
{
    QStringList rows;
    // For example, the 1400-hundredths red run of start number 8 prints as "8 14:000".
    for (int r = 0; r < q->recordCount(); ++r)
        rows << q->textAt(r, q->fieldIndex(QStringLiteral("Rajtszám"))) + QLatin1Char(' ')
                    + q->textAt(r, q->fieldIndex(QStringLiteral("idő")));
    return rows;
}

QString TestCorrections::runner(int slide) const
{
    const MemDataSet *r = slide == 1 ? m_db->data.Mem1T : m_db->data.Mem2T;
    // The parts are joined by '|' so that a cleared time shows as "8|" while the start number
    // stays.
    return r->text(QStringLiteral("Rajtszam")) + QLatin1Char('|') + r->text(slide == 1 ? QStringLiteral("Ido1") : QStringLiteral("Ido2"));
}

QStringList TestCorrections::state()
{
    StationData &d = m_db->data;
    // The labels split the sections so a test can compare from "red:" onward. The row counts of
    // the runs grid and the corrections list, and both runners, close the list.
    return QStringList{QStringLiteral("runs:")} + m_db->dump(QStringLiteral("Csúszás"), QStringLiteral("CsuszasID"))
           + QStringList{QStringLiteral("corrections:")} + m_db->dump(QStringLiteral("Javítások"), C::Id)
           + QStringList{QStringLiteral("red:")} + ranking(d.Rangsor1T) + QStringList{QStringLiteral("yellow:")}
           + ranking(d.Rangsor2T)
           + QStringList{QStringLiteral("grid rows %1, list rows %2").arg(d.CsuszasT->recordCount()).arg(d.JavitasokT->recordCount()),
                         runner(1), runner(2)};
}

void TestCorrections::showOnRed(int participant, int hundredths, qint64 runId)
{
    MemDataSet *r = m_db->data.Mem1T;
    // Does what the cycle does after a red run: the record names the participant and shows the
    // time.
    QVERIFY(r->edit() && r->setValue(QStringLiteral("Csuszo1ID"), participant)
            && r->setValue(QStringLiteral("Ido1"), RaceTime::fromHundredths(hundredths)) && r->post());
    // Tells Corrections which run id the red record shows. The later reassign, void and restore
    // tests expect that record to follow the run.
    m_corrections->runShown(Texts::SlideRed, runId);
}

QString TestCorrections::correctionRow(int id)
{
    Engine::Result result;
    QString error;
    if (!m_db->data.Connection->query(
            QStringLiteral("SELECT Művelet, CsuszasID, CsúszásIdőpont, Lejtra, Idő, RégiCsuszoID, ÚjCsuszoID, Indok, "
                           "Hivatkozás, VersenyID, Időpont FROM Javítások WHERE JavitasID = ?"),
            {id}, &result, &error)
        || result.rows.isEmpty())
        return QStringLiteral("<none> ") + error;
    QStringList cells;
    // A NULL cell prints as "-", so a missing run id, reason, reference or race stays visible in
    // the joined row.
    for (const QVariant &v : result.rows.first())
        cells << (v.isNull() ? QStringLiteral("-") : v.toString());
    return cells.join(QLatin1Char('|'));
}

void TestCorrections::reassignGivesTheRunToAnother()
{
    StationData &d = m_db->data;
    showOnRed(m_anna, 1500, 1);
    // The spy is attached before the call; one successful correction is expected to emit corrected
    // exactly once.
    QSignalSpy corrected(m_corrections, &Corrections::corrected);
    QString error;
    QVERIFY2(m_corrections->reassign(1, m_bela, QStringLiteral("rossz rajtszám"), &error), qPrintable(error));

    QCOMPARE(corrected.size(), 1);
    // Only run 1's CsuszoID changes; its timestamp, time and slide stay as they were.
    QCOMPARE(m_db->dump(QStringLiteral("Csúszás"), QStringLiteral("CsuszasID")),
             (QStringList{QStringLiteral("1|2026-06-01 10:00:01.000|1899-12-30 00:00:15.000|%1|piros").arg(m_bela),
                          QStringLiteral("2|2026-06-01 10:00:02.000|1899-12-30 00:00:14.000|%1|piros").arg(m_bela),
                          QStringLiteral("3|2026-06-01 10:00:03.000|1899-12-30 00:00:16.000|%1|sárga").arg(m_anna)}));
    // Anna has no red run left; Béla's best is still his own.
    QCOMPARE(ranking(d.Rangsor1T), QStringList{QStringLiteral("8 14:000")});
    QCOMPARE(ranking(d.Rangsor2T), QStringList{QStringLiteral("7 16:000")});
    // The runs grid shows the new owner and stands on the run.
    QCOMPARE(d.CsuszasT->value(QStringLiteral("CsuszasID")).toInt(), 1);
    QCOMPARE(d.CsuszasT->text(QStringLiteral("Név")), QStringLiteral("Nagy Béla"));
    // The red slide showed that run: it shows it for Béla now.
    QCOMPARE(runner(1), QStringLiteral("8|15:000"));
    QCOMPARE(m_db->count(QStringLiteral("Javítások")), 1);
    // Expected fields: the action, run 1, its timestamp, slide and time, the old participant then
    // the new one, the reason, no reference, no race (the current one), and the clock's 11:30:00.
    QCOMPARE(correctionRow(1), QStringLiteral("Átadás|1|2026-06-01 10:00:01.000|piros|1899-12-30 00:00:15.000|%1|%2|rossz rajtszám|-|-|"
                                              "2026-06-01 11:30:00.000")
                                   .arg(m_anna)
                                   .arg(m_bela));
    QCOMPARE(d.JavitasokT->recordCount(), 1);
    QCOMPARE(d.JavitasokT->text(QStringLiteral("RégiNév")), QStringLiteral("Kiss Anna"));
    QCOMPARE(d.JavitasokT->text(QStringLiteral("ÚjNév")), QStringLiteral("Nagy Béla"));

    // Giving it to its own participant changes nothing.
    const QStringList before = state();
    // The call is refused before anything is written, and error carries the SameParticipant text.
    QVERIFY(!m_corrections->reassign(1, m_bela, QString(), &error));
    QCOMPARE(error, RaceTexts::SameParticipant);
    QCOMPARE(state(), before);
}

void TestCorrections::reassignWhileArmedKeepsTheWaitingParticipant()
{
    // Anna is on the red slide again, armed for her next run, when her last run is given to Béla.
    showOnRed(m_anna, 1500, 1);
    // The armed query reports the red slide as waiting for its next run.
    m_corrections->setArmedQuery([](const QString &slide) { return slide == Texts::SlideRed; });
    QString error;
    QVERIFY2(m_corrections->reassign(1, m_bela, QString(), &error), qPrintable(error));
    // The time is cleared but start number 7 stays: the run's new owner does not replace the
    // participant who is waiting.
    QCOMPARE(runner(1), QStringLiteral("7|"));
    QCOMPARE(m_db->data.Mem1T->value(QStringLiteral("Csuszo1ID")).toInt(), m_anna);
}

void TestCorrections::voidAndRestoreKeepTheRunWhole()
{
    StationData &d = m_db->data;
    showOnRed(m_bela, 1400, 2);
    const QStringList before = state();
    const QStringList runsBefore = m_db->dump(QStringLiteral("Csúszás"), QStringLiteral("CsuszasID"));
    // The grid stands on the run to be voided, so the test can check where it stands after the
    // restore.
    QVERIFY(d.CsuszasT->locate(QStringLiteral("CsuszasID"), 2));

    QString error;
    QVERIFY2(m_corrections->voidRun(2, QStringLiteral("megállt félúton"), &error), qPrintable(error));
    // Run 2 is deleted from Csúszás outright; runs 1 and 3 are untouched.
    QCOMPARE(m_db->dump(QStringLiteral("Csúszás"), QStringLiteral("CsuszasID")), (QStringList{runsBefore.at(0), runsBefore.at(2)}));
    // Only start number 7's 15:000 is left on red.
    QCOMPARE(ranking(d.Rangsor1T), QStringList{QStringLiteral("7 15:000")});
    QCOMPARE(ranking(d.Rangsor2T), QStringList{QStringLiteral("7 16:000")});
    QCOMPARE(d.CsuszasT->recordCount(), 2);
    QCOMPARE(runner(1), QStringLiteral("8|")); // Béla is still on the slide; the time is gone
    // The whole run is kept.
    QCOMPARE(correctionRow(1), QStringLiteral("Érvénytelenítés|2|2026-06-01 10:00:02.000|piros|1899-12-30 00:00:14.000|%1|-|"
                                              "megállt félúton|-|-|2026-06-01 11:30:00.000")
                                   .arg(m_bela));
    // The void row can be restored.
    QVERIFY(m_corrections->isRestorable(1));

    QVERIFY2(m_corrections->restore(1, QString(), &error), qPrintable(error));
    // Back under its own id, exactly as it was.
    QCOMPARE(m_db->dump(QStringLiteral("Csúszás"), QStringLiteral("CsuszasID")), runsBefore);
    QCOMPARE(ranking(d.Rangsor1T), (QStringList{QStringLiteral("8 14:000"), QStringLiteral("7 15:000")}));
    QCOMPARE(runner(1), QStringLiteral("8|14:000"));
    // The grid moves back onto the restored run.
    QCOMPARE(d.CsuszasT->value(QStringLiteral("CsuszasID")).toInt(), 2);
    // The restore row records the run's participant again, gives no reason, and refers to the void
    // through Hivatkozás 1.
    QCOMPARE(correctionRow(2), QStringLiteral("Visszaállítás|2|2026-06-01 10:00:02.000|piros|1899-12-30 00:00:14.000|%1|-|-|1|-|"
                                              "2026-06-01 11:30:00.000")
                                   .arg(m_bela));
    // Once it has been restored, the void is no longer restorable.
    QVERIFY(!m_corrections->isRestorable(1));
    // Everything but the corrections is as before the void.
    QStringList now = state();
    // The comparison starts at "red:", which skips both table dumps. The only expected difference
    // is the corrections list, grown from 0 to 2 rows.
    QCOMPARE(now.mid(now.indexOf(QStringLiteral("red:"))), before.mid(before.indexOf(QStringLiteral("red:"))).replaceInStrings(
                                                              QStringLiteral("list rows 0"), QStringLiteral("list rows 2")));
}

void TestCorrections::restoredOnlyOnce()
{
    QString error;
    // Correction 1 voids run 3 and correction 2 restores it.
    QVERIFY(m_corrections->voidRun(3, QString(), &error));
    QVERIFY(m_corrections->restore(1, QString(), &error));
    const QStringList before = state();
    // A second restore of correction 1 is refused with a message naming the restore action.
    QVERIFY(!m_corrections->restore(1, QString(), &error));
    QVERIFY2(error.contains(RaceTexts::ActionRestore), qPrintable(error));
    QCOMPARE(state(), before);
    // A correction that is not a void cannot be restored.
    QVERIFY(!m_corrections->restore(2, QString(), &error));
    QCOMPARE(state(), before);
    // Voided again, it can be restored again.
    QVERIFY(m_corrections->voidRun(3, QString(), &error));
    QVERIFY(m_corrections->isRestorable(3));
    QVERIFY2(m_corrections->restore(3, QString(), &error), qPrintable(error));
    QCOMPARE(m_db->count(QStringLiteral("Csúszás")), 3);
}

void TestCorrections::restoreNeedsTheParticipant()
{
    // Anna's only run voided, Anna deleted: bringing the run back would rank nobody.
    QString error;
    QVERIFY(m_corrections->voidRun(3, QString(), &error));
    QVERIFY(m_corrections->voidRun(1, QString(), &error));
    QVERIFY(m_db->data.CsuszokT->locate(QStringLiteral("CsuszoID"), m_anna));
    // The participant row is removed through the participants data set.
    QVERIFY(m_db->data.CsuszokT->remove());
    const QStringList before = state();
    QVERIFY(!m_corrections->restore(1, QString(), &error));
    // The error names the missing participant's id.
    QCOMPARE(error, RaceTexts::ParticipantGone.arg(m_anna));
    QCOMPARE(state(), before);
}

void TestCorrections::failureInTheMiddleChangesNothing_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("trigger");
    // This trigger fires only for one action's correction row, so the run change before it has
    // already been made when the abort comes.
    const QString afterRuns = QStringLiteral("CREATE TRIGGER Hiba BEFORE INSERT ON Javítások WHEN NEW.Művelet = '%1' "
                                             "BEGIN SELECT RAISE(ABORT, 'injected failure'); END");
    QTest::newRow("reassign: the run changed, its correction refused") << "reassign" << afterRuns.arg(RaceTexts::ActionReassign);
    // This trigger aborts the run update itself, before any correction row is written.
    QTest::newRow("reassign: the run refused")
        << "reassign" << "CREATE TRIGGER Hiba BEFORE UPDATE ON Csúszás BEGIN SELECT RAISE(ABORT, 'injected failure'); END";
    QTest::newRow("void: the run deleted, its correction refused") << "void" << afterRuns.arg(RaceTexts::ActionVoid);
    QTest::newRow("restore: the run back, its correction refused") << "restore" << afterRuns.arg(RaceTexts::ActionRestore);
    // Aborts putting the voided run back into Csúszás.
    QTest::newRow("restore: the run refused")
        << "restore" << "CREATE TRIGGER Hiba BEFORE INSERT ON Csúszás BEGIN SELECT RAISE(ABORT, 'injected failure'); END";
    QTest::newRow("accept: the run added, its correction refused") << "accept" << afterRuns.arg(RaceTexts::ActionAccept);
    // Reject writes no run, so only its correction row can be refused.
    QTest::newRow("reject: its correction refused") << "reject" << afterRuns.arg(RaceTexts::ActionReject);
}

void TestCorrections::failureInTheMiddleChangesNothing()
{
    QFETCH(QString, operation);
    QFETCH(QString, trigger);
    StationData &d = m_db->data;
    QString error;
    // Something to restore and a doubtful time to settle.
    QVERIFY(m_corrections->voidRun(3, QString(), &error));
    QVERIFY(d.SettingsT->edit() && d.SettingsT->setValue(Texts::MinTimeRed, 500) && d.SettingsT->post());
    // 321 is below the 500 minimum, so this time is held as correction 2, which accept(2) and
    // reject(2) use.
    QVERIFY(m_corrections->holdDoubtful(Texts::SlideRed, m_bela, RaceTime::fromHundredths(321)));
    showOnRed(m_anna, 1500, 1);
    // The grid stands on run 1 so the test can check that the failed operation leaves it there.
    QVERIFY(d.CsuszasT->locate(QStringLiteral("CsuszasID"), 1));
    const QStringList before = state();
    // The trigger is created after the setup so that the setup's own writes are not aborted.
    QVERIFY2(d.Connection->execute(trigger, &error), qPrintable(error));
    QSignalSpy corrected(m_corrections, &Corrections::corrected);

    bool done = true;
    if (operation == QLatin1String("reassign"))
        done = m_corrections->reassign(1, m_bela, QString(), &error);
    else if (operation == QLatin1String("void"))
        done = m_corrections->voidRun(1, QString(), &error);
    else if (operation == QLatin1String("restore"))
        done = m_corrections->restore(1, QString(), &error);
    else if (operation == QLatin1String("accept"))
        done = m_corrections->accept(2, QString(), &error);
    else
        done = m_corrections->reject(2, QString(), &error);

    // Every row has to fail, with the trigger's message passed through in error.
    QVERIFY(!done);
    QVERIFY2(error.contains(QStringLiteral("injected failure")), qPrintable(error));
    // Tables, rankings, both runner records and both data sets' row counts are as they were
    // before.
    QCOMPARE(state(), before);
    QCOMPARE(corrected.size(), 0);
    QCOMPARE(d.CsuszasT->value(QStringLiteral("CsuszasID")).toInt(), 1);
    // The grid is not left in an edit or insert state.
    QCOMPARE(d.CsuszasT->state(), DataSet::State::Browse);
    // The held time is still pending.
    QCOMPARE(m_corrections->pendingDoubtful().size(), 1);
    // The connection is usable: no transaction was left open.
    QVERIFY(d.Connection->begin(&error));
    QVERIFY(d.Connection->rollback(&error));
}

void TestCorrections::doubtfulTimeAcceptedOrRejected_data()
{
    QTest::addColumn<bool>("accepted");
    QTest::newRow("Elfogad") << true;
    QTest::newRow("Elvet") << false;
}

void TestCorrections::doubtfulTimeAcceptedOrRejected()
{
    QFETCH(bool, accepted);
    StationData &d = m_db->data;
    // Only the yellow minimum is set, so the red one reads as 0.
    QVERIFY(d.SettingsT->append() && d.SettingsT->setValue(Texts::MinTimeYellow, 300) && d.SettingsT->post());
    QCOMPARE(m_corrections->minimumHundredths(Texts::SlideYellow), 300);
    QCOMPARE(m_corrections->minimumHundredths(Texts::SlideRed), 0);

    // What the cycle has done before it offers the time: the record shows it.
    MemDataSet *r = d.Mem2T;
    QVERIFY(r->edit() && r->setValue(QStringLiteral("Csuszo2ID"), m_bela)
            && r->setValue(QStringLiteral("Ido2"), RaceTime::fromHundredths(299)) && r->post());
    QSignalSpy memo(m_corrections, &Corrections::memoLine);
    QSignalSpy changed(m_corrections, &Corrections::doubtfulChanged);
    QVERIFY(!m_corrections->holdDoubtful(Texts::SlideYellow, m_bela, RaceTime::fromHundredths(300))); // at the minimum: a run
    // 299 is below the 300 minimum, so it is held and true is returned.
    QVERIFY(m_corrections->holdDoubtful(Texts::SlideYellow, m_bela, RaceTime::fromHundredths(299)));
    QVERIFY(changed.size() >= 1);
    // Exactly one memo line, describing the slide, time, start number and name, and naming the
    // minimum as 03:000.
    QCOMPARE(memo.size(), 1);
    QVERIFY2(memo.first().first().toString().contains(QStringLiteral("sárga lejtő, 02:990 – 8 Nagy Béla")),
             qPrintable(memo.first().first().toString()));
    QVERIFY2(memo.first().first().toString().contains(QStringLiteral("03:000")), qPrintable(memo.first().first().toString()));
    // Kept, but not a run and not ranked.
    QCOMPARE(m_db->count(QStringLiteral("Csúszás")), 3);
    QCOMPARE(ranking(d.Rangsor2T), QStringList{QStringLiteral("7 16:000")});
    // The held time is a Kétes idő row with no run id. Its run timestamp and its own timestamp
    // both come from the fixed clock.
    QCOMPARE(correctionRow(1), QStringLiteral("Kétes idő|-|2026-06-01 11:30:00.000|sárga|1899-12-30 00:00:02.990|%1|-|-|-|-|"
                                              "2026-06-01 11:30:00.000")
                                   .arg(m_bela));
    const QList<Corrections::Doubtful> pending = m_corrections->pendingDoubtful();
    QCOMPARE(pending.size(), 1);
    QCOMPARE(pending.first().id, 1);
    QCOMPARE(pending.first().participant, m_bela);
    // The held time is kept to the millisecond: 299 hundredths read back as 2990 ms.
    QCOMPARE(RaceTime::toMilliseconds(pending.first().time), 2990);

    QString error;
    if (accepted) {
        // Accepting writes a new run with the next id, 4, stamped by the clock.
        QVERIFY2(m_corrections->accept(1, QStringLiteral("valóban gyors volt"), &error), qPrintable(error));
        QCOMPARE(m_db->dump(QStringLiteral("Csúszás"), QStringLiteral("CsuszasID")).last(),
                 QStringLiteral("4|2026-06-01 11:30:00.000|1899-12-30 00:00:02.990|%1|sárga").arg(m_bela));
        // 02:990 now ranks ahead of 16:000.
        QCOMPARE(ranking(d.Rangsor2T), (QStringList{QStringLiteral("8 02:990"), QStringLiteral("7 16:000")}));
        // Correction 2 is the accept, and it points at run 4.
        QCOMPARE(correctionRow(2).section(QLatin1Char('|'), 0, 1), QStringLiteral("Elfogadás|4"));
        QCOMPARE(d.CsuszasT->value(QStringLiteral("CsuszasID")).toInt(), 4);
        QCOMPARE(runner(2), QStringLiteral("8|02:990"));
    } else {
        QVERIFY2(m_corrections->reject(1, QStringLiteral("érzékelő"), &error), qPrintable(error));
        // Rejecting writes no run.
        QCOMPARE(m_db->count(QStringLiteral("Csúszás")), 3);
        QCOMPARE(ranking(d.Rangsor2T), QStringList{QStringLiteral("7 16:000")});
        // The reject row keeps the reason and refers to the held correction 1 through Hivatkozás.
        QCOMPARE(correctionRow(2), QStringLiteral("Elvetés|-|2026-06-01 11:30:00.000|sárga|1899-12-30 00:00:02.990|%1|-|érzékelő|1|-|"
                                                  "2026-06-01 11:30:00.000")
                                       .arg(m_bela));
        QCOMPARE(runner(2), QStringLiteral("8|")); // the time is not shown as a result any more
        // Kept as voided: it can still be brought back, as a run of its own.
        QVERIFY(m_corrections->isRestorable(2));
        QVERIFY2(m_corrections->restore(2, QString(), &error), qPrintable(error));
        // Restoring the reject adds the time as a run, and it is ranked.
        QCOMPARE(ranking(d.Rangsor2T), (QStringList{QStringLiteral("8 02:990"), QStringLiteral("7 16:000")}));
    }
    // Either way, the held time leaves the pending list.
    QVERIFY(m_corrections->pendingDoubtful().isEmpty());
    // Settled once: neither can follow.
    QVERIFY(!m_corrections->accept(1, QString(), &error));
    QVERIFY(!m_corrections->reject(1, QString(), &error));
}

void TestCorrections::noMinimumNoDoubt()
{
    StationData &d = m_db->data;
    // No Settings row, then an empty minimum, then 0: every time is a run.
    QVERIFY(!m_corrections->holdDoubtful(Texts::SlideRed, m_anna, RaceTime::fromHundredths(1)));
    // A Settings row without the red minimum still means there is no minimum.
    QVERIFY(d.SettingsT->append() && d.SettingsT->setValue(QStringLiteral("Ip"), QStringLiteral("10.0.0.1")) && d.SettingsT->post());
    QVERIFY(!m_corrections->holdDoubtful(Texts::SlideRed, m_anna, RaceTime::fromHundredths(1)));
    // A minimum of 0 holds nothing either.
    QVERIFY(d.SettingsT->edit() && d.SettingsT->setValue(Texts::MinTimeRed, 0) && d.SettingsT->post());
    QVERIFY(!m_corrections->holdDoubtful(Texts::SlideRed, m_anna, RaceTime::fromHundredths(1)));
    // None of the three calls wrote a correction.
    QCOMPARE(m_db->count(QStringLiteral("Javítások")), 0);

    // A doubtful time that cannot be written is left to be stored as a run: nothing is lost.
    QVERIFY(d.SettingsT->edit() && d.SettingsT->setValue(Texts::MinTimeRed, 500) && d.SettingsT->post());
    QString error;
    // From here on, every insert into Javítások aborts.
    QVERIFY(d.Connection->execute(QStringLiteral("CREATE TRIGGER Hiba BEFORE INSERT ON Javítások "
                                                 "BEGIN SELECT RAISE(ABORT, 'injected failure'); END"),
                                  &error));
    QSignalSpy memo(m_corrections, &Corrections::memoLine);
    // false tells the caller to store the time as a run, and the memo line reports why.
    QVERIFY(!m_corrections->holdDoubtful(Texts::SlideRed, m_anna, RaceTime::fromHundredths(1)));
    QCOMPARE(memo.size(), 1);
    // Only the first 20 characters of the DoubtfulNotHeld text are compared, because the rest
    // depends on its argument.
    QVERIFY(memo.first().first().toString().startsWith(RaceTexts::DoubtfulNotHeld.arg(QString()).left(20)));
}

void TestCorrections::archivingLeavesTheCorrectionsAndClosesThem()
{
    StationData &d = m_db->data;
    QString error;
    QVERIFY(m_corrections->voidRun(3, QStringLiteral("tévedés"), &error));
    QVERIFY(d.SettingsT->append() && d.SettingsT->setValue(Texts::MinTimeRed, 500) && d.SettingsT->post());
    // 100 is below 500, so a held time joins the void in the list.
    QVERIFY(m_corrections->holdDoubtful(Texts::SlideRed, m_anna, RaceTime::fromHundredths(100)));
    QCOMPARE(d.JavitasokT->recordCount(), 2);

    Archiver archiver(&d, nullptr);
    QSignalSpy archived(&archiver, &Archiver::archived);
    QVERIFY2(archiver.archive(QStringLiteral("Tavaszi kupa"), QString(), &error), qPrintable(error));
    QCOMPARE(archived.size(), 1);
    // Still there, now belonging to the archived race; the race page's list starts empty.
    QCOMPARE(m_db->count(QStringLiteral("Javítások")), 2);
    // Section 9 is VersenyID: both rows now carry race 1.
    QCOMPARE(correctionRow(1).section(QLatin1Char('|'), 9, 9), QStringLiteral("1"));
    QCOMPARE(correctionRow(2).section(QLatin1Char('|'), 9, 9), QStringLiteral("1"));
    // The list shows only the corrections of the current race.
    QCOMPARE(d.JavitasokT->recordCount(), 0);
    QVERIFY(m_corrections->pendingDoubtful().isEmpty());
    // A run of the archived race cannot come back into the next one.
    const QStringList before = state();
    // Restoring or accepting a correction of the archived race is refused with ArchivedRace, and
    // nothing changes.
    QVERIFY(!m_corrections->restore(1, QString(), &error));
    QCOMPARE(error, RaceTexts::ArchivedRace);
    QVERIFY(!m_corrections->accept(2, QString(), &error));
    QCOMPARE(error, RaceTexts::ArchivedRace);
    QCOMPARE(state(), before);

    // A failure while the corrections are marked leaves the race unarchived.
    const int anna = m_db->addParticipant(1, QStringLiteral("Kiss Anna"));
    QVERIFY(m_db->addRun(anna, 900, Texts::SlideRed));
    // Voids whichever run the grid stands on.
    QVERIFY(m_corrections->voidRun(d.CsuszasT->value(QStringLiteral("CsuszasID")).toLongLong(), QString(), &error));
    QVERIFY(m_db->addRun(anna, 950, Texts::SlideRed));
    // Aborts every update of Javítások.
    QVERIFY(d.Connection->execute(QStringLiteral("CREATE TRIGGER Hiba BEFORE UPDATE ON Javítások "
                                                 "BEGIN SELECT RAISE(ABORT, 'injected failure'); END"),
                                  &error));
    // There is still one race and one run, the list keeps its one row, and the void can still be
    // restored.
    QVERIFY(!archiver.archive(QStringLiteral("Nyári kupa"), QString(), &error));
    QCOMPARE(m_db->count(QStringLiteral("Verseny")), 1);
    QCOMPARE(m_db->count(QStringLiteral("Csúszás")), 1);
    QCOMPARE(d.JavitasokT->recordCount(), 1);
    QVERIFY(m_corrections->isRestorable(d.JavitasokT->value(C::Id).toInt()));
}

void TestCorrections::operatorConfirmsThroughTheDialogs()
{
    StationData &d = m_db->data;
    // A third participant, start number 3, so the reassign choice offers two entries.
    const int cecil = m_db->addParticipant(3, QStringLiteral("Cecil"));
    QVERIFY(d.CsuszasT->locate(QStringLiteral("CsuszasID"), 1)); // Anna's red run
    showOnRed(m_anna, 1500, 1);

    // Cancelled: nothing happens.
    const QStringList before = state();
    // No answer is scripted, so the one Choice call is counted in unexpected().
    m_corrections->reassignRun();
    QCOMPARE(m_dialogs->calls().size(), 1);
    QCOMPARE(m_dialogs->calls().first().kind, ScriptedDialogs::Kind::Choice);
    QCOMPARE(m_dialogs->unexpected().size(), 1);
    QCOMPARE(state(), before);

    // The others, by start number, the run described; the second one chosen, with a reason.
    m_dialogs->clear();
    // Index 1 picks the second item, and the reason has spaces around it.
    m_dialogs->answerChoice({true, 1, QStringLiteral("  rossz rajtszám ")});
    m_corrections->reassignRun();
    QCOMPARE(m_dialogs->choiceRequests().size(), 1);
    const Dialogs::ChoiceRequest asked = m_dialogs->choiceRequests().first();
    QCOMPARE(asked.title, RaceTexts::ReassignTitle);
    // The run's own participant is left out of the items.
    QCOMPARE(asked.items, (QStringList{QStringLiteral("3 Cecil"), QStringLiteral("8 Nagy Béla")}));
    QVERIFY(asked.askReason);
    // The run is described by slide, time, start number, name and its time of day.
    QCOMPARE(asked.text, RaceTexts::ReassignQuestion.arg(QStringLiteral("piros lejtő, 15:000 – 7 Kiss Anna (10:00:01)")));
    // The grid's run now belongs to the participant at index 1.
    QCOMPARE(d.CsuszasT->value(QStringLiteral("CsuszoID")).toInt(), m_bela);
    // The reason is stored without its surrounding spaces.
    QCOMPARE(correctionRow(1).section(QLatin1Char('|'), 7, 7), QStringLiteral("rossz rajtszám"));
    QVERIFY(m_dialogs->unexpected().isEmpty());

    // Void the selected run, then restore it from the corrections list.
    m_dialogs->clear();
    // An index of -1 chooses no item; the answer only confirms.
    m_dialogs->answerChoice({true, -1, QString()});
    m_corrections->voidRun();
    QCOMPARE(m_dialogs->calls().size(), 1);
    QCOMPARE(m_db->count(QStringLiteral("Csúszás")), 2);
    QCOMPARE(correctionRow(2).section(QLatin1Char('|'), 7, 7), QStringLiteral("-")); // no reason given
    // Correction 2 is the void just made.
    QVERIFY(d.JavitasokT->locate(C::Id, 2));
    m_dialogs->answerChoice({true, -1, QString()});
    m_corrections->restoreRun();
    QCOMPARE(m_db->count(QStringLiteral("Csúszás")), 3);
    // The newest row is the restore itself, which restores nothing.
    QVERIFY(d.JavitasokT->locate(C::Id, 3));
    m_dialogs->clear();
    // Only a message is shown; no choice is offered.
    m_corrections->restoreRun();
    QCOMPARE(m_dialogs->texts(), QStringList{RaceTexts::NotRestorable});

    // A failure is told, with its reason.
    QString error;
    // Deleting a run now aborts, so the next void fails.
    QVERIFY(d.Connection->execute(QStringLiteral("CREATE TRIGGER Hiba BEFORE DELETE ON Csúszás "
                                                 "BEGIN SELECT RAISE(ABORT, 'injected failure'); END"),
                                  &error));
    m_dialogs->clear();
    m_dialogs->answerChoice({true, -1, QString()});
    m_corrections->voidRun();
    // Two texts are shown: the question, then the failure message carrying the trigger's text.
    QCOMPARE(m_dialogs->texts().size(), 2);
    QVERIFY(m_dialogs->texts().at(1).startsWith(RaceTexts::CorrectionFailed.arg(QString())));
    QVERIFY(m_dialogs->texts().at(1).contains(QStringLiteral("injected failure")));

    // With nobody else to give a run to, the operator is told so.
    QVERIFY(d.CsuszokT->locate(QStringLiteral("CsuszoID"), cecil) && d.CsuszokT->remove());
    // The grid stands on a run of m_anna's participant. Once cecil is removed through the data set
    // and m_bela is deleted by SQL and requeried, no other participant is left.
    QVERIFY(d.CsuszasT->locate(QStringLiteral("CsuszoID"), m_anna));
    m_dialogs->clear();
    m_db->data.Connection->execute(QStringLiteral("DELETE FROM Csúszók WHERE CsuszoID = %1").arg(m_bela), &error);
    QVERIFY(d.CsuszokT->requery());
    m_corrections->reassignRun();
    QCOMPARE(m_dialogs->texts(), QStringList{RaceTexts::NoOtherParticipant});
}

void TestCorrections::panelButtonsFollowTheSelection()
{
    StationData &d = m_db->data;
    // The panel's buttons act through m_corrections on the same data.
    CorrectionsPanel panel(m_corrections, &d);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    // Checks the corrections grid's model for consistency while the test changes it, and reports
    // any breach as a test failure.
    QAbstractItemModelTester tester(panel.JavitasokGrid->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // With no correction yet, restore is off, while reassign is on for the grid's current run.
    QVERIFY(panel.ReassignButton->isEnabled());
    QVERIFY(!panel.RestoreButton->isEnabled());

    // The void button voids the run selected in the runs grid.
    QVERIFY(d.CsuszasT->locate(QStringLiteral("CsuszasID"), 2));
    // The scripted confirmation answers the void's question.
    m_dialogs->answerChoice({true, -1, QString()});
    QTest::mouseClick(panel.VoidButton, Qt::LeftButton);
    QCOMPARE(m_db->count(QStringLiteral("Csúszás")), 2);
    QCOMPARE(panel.JavitasokGrid->model()->rowCount(), 1);
    // Column 1 of the list shows the action.
    QCOMPARE(panel.JavitasokGrid->model()->index(0, 1).data().toString(), RaceTexts::ActionVoid);
    // Selecting the voided run in the list enables restoring it.
    panel.JavitasokGrid->setCurrentIndex(panel.JavitasokGrid->model()->index(0, 0));
    QVERIFY(panel.RestoreButton->isEnabled());
    m_dialogs->answerChoice({true, -1, QString()});
    QTest::mouseClick(panel.RestoreButton, Qt::LeftButton);
    QCOMPARE(m_db->count(QStringLiteral("Csúszás")), 3);
    QCOMPARE(panel.JavitasokGrid->model()->rowCount(), 2);
    QVERIFY(!panel.RestoreButton->isEnabled()); // the list stands on the restore, the newest row

    // The doubtful times' notice lists what waits and hides when nothing does.
    DoubtfulNotice notice(m_corrections);
    QVERIFY(notice.isHidden());
    QVERIFY(d.SettingsT->append() && d.SettingsT->setValue(Texts::MinTimeRed, 500) && d.SettingsT->post());
    QVERIFY(m_corrections->holdDoubtful(Texts::SlideRed, m_anna, RaceTime::fromHundredths(100)));
    QVERIFY(!notice.isHidden());
    // The held time is the list's current row, which gives its id.
    const int id = d.JavitasokT->value(C::Id).toInt();
    QVERIFY(notice.acceptButton(id));
    m_dialogs->answerChoice({true, -1, QString()});
    // After the accept nothing is pending, so the notice hides, and a fourth run exists.
    QTest::mouseClick(notice.acceptButton(id), Qt::LeftButton);
    QVERIFY(notice.isHidden());
    QCOMPARE(m_db->count(QStringLiteral("Csúszás")), 4);

    // "Elvet", with its question, and declined first.
    QVERIFY(m_corrections->holdDoubtful(Texts::SlideRed, m_bela, RaceTime::fromHundredths(120)));
    const int second = d.JavitasokT->value(C::Id).toInt();
    QVERIFY(notice.rejectButton(second));
    m_dialogs->clear();
    // false means the operator declines the reject question.
    m_dialogs->answerChoice({false, -1, QString()});
    QTest::mouseClick(notice.rejectButton(second), Qt::LeftButton);
    QCOMPARE(m_dialogs->choiceRequests().last().title, RaceTexts::RejectTitle);
    // Once the question is declined, the time stays pending and the notice stays visible.
    QVERIFY(!notice.isHidden());
    m_dialogs->answerChoice({true, -1, QStringLiteral("érzékelő")});
    QTest::mouseClick(notice.rejectButton(second), Qt::LeftButton);
    QVERIFY(notice.isHidden());
    // Reject adds no run, and the list stands on the reject row.
    QCOMPARE(m_db->count(QStringLiteral("Csúszás")), 4);
    QCOMPARE(d.JavitasokT->text(C::Action), RaceTexts::ActionReject);
    QVERIFY(m_dialogs->unexpected().isEmpty());
}

// A name that looks like markup is shown as it was written in the doubtful times' notice, as a screen
// reader reads the line.
void TestCorrections::namesInTheNoticeAreText()
{
    AccessibleLabel::install(); // as the main window does
    StationData &d = m_db->data;
    // Start number 9, with markup in the name.
    const int zoli = m_db->addParticipant(9, QStringLiteral("<b>Zoli</b>"));
    DoubtfulNotice notice(m_corrections);
    QVERIFY(d.SettingsT->append() && d.SettingsT->setValue(Texts::MinTimeRed, 500) && d.SettingsT->post());
    // 100 hundredths shows as 01:000 in the line.
    QVERIFY(m_corrections->holdDoubtful(Texts::SlideRed, zoli, RaceTime::fromHundredths(100)));
    QPushButton *accept = notice.acceptButton(d.JavitasokT->value(C::Id).toInt());
    QVERIFY(accept);
    // The label for the line sits in the same parent widget as the accept button.
    auto *line = accept->parentWidget()->findChild<QLabel *>();
    QVERIFY(line);
    // The expected text is built with the raw name, so the markup has to come through as plain
    // characters.
    QCOMPARE(QAccessible::queryAccessibleInterface(line)->text(QAccessible::Value),
             RaceTexts::DoubtfulNoticeLine.arg(RaceTexts::RunDescription.arg(
                 Texts::SlideRed, QStringLiteral("01:000"), QStringLiteral("9 <b>Zoli</b>"), QStringLiteral("11:30:00"))));
}

// Creates the application object the widget tests need and runs every private slot as a test, with
// init and cleanup around each one.
QTEST_MAIN(TestCorrections)
#include "tst_corrections.moc"
