/*
 * Tests archiving a race against a real database built by RaceFixture: each test gets a fresh
 * RaceDatabase, a ScriptedDialogs that records message boxes and plays back queued answers, and an
 * Archiver bound to the station data. The archive helper installs a form runner in the Archiver
 * that fills in and accepts the TArchiveForm, queues the confirmation answer and then triggers the
 * archive button. results reads the stored result rows back as pipe-joined text, so tests compare
 * whole lists. Dialog tests instead run the form's own exec loop and act on it through whenModal.
 * The failure tests inject SQL triggers or fill a tmpfs mount, then check that rows and data-set
 * positions match what they were before archiving.
 */
#include "RaceFixture.h"

#include "ArchivFrm.h"
#include "Archiver.h"
#include "DBControls.h"
#include "DataGrid.h"
#include "ScriptedDialogs.h"

#include "../store/PrivateMounts.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

// Archiving a race: the archive dialog, the sequence with places per slide, the all-or-nothing
// transaction under injected failures, and the results filter of the archive page.
class TestArchiver : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before every test function and every data row, so each case starts from
    // an empty database in its own temporary folder.
    void init();
    void cleanup();

    void dialogLayout();
    void dialogTakesTypedName_data();
    void dialogTakesTypedName();
    void dialogNeedsName();
    void dialogCancel_data();
    void dialogCancel();

    void noRuns();
    void cancelledOrDeclinedWritesNothing_data();
    void cancelledOrDeclinedWritesNothing();
    void archiveSequence_data();
    void archiveSequence();
    void tiedBestTimes();
    void failureRollsBack_data();
    void failureRollsBack();
    void fullDiskShowsTheRealCauseOnly();

    void filterFollowsRace();
    void archivePageGrids();

private:
    // "Archiválás" with the dialog filled in and accepted, and the confirmation answered.
    void archive(const QString &name, const QString &remark = QString(), bool confirm = true);
    // Results as "slide|place|start number|name|hundredths", in the order they were stored.
    QStringList results(int raceId = 0);

    RaceDatabase *m_db = nullptr;
    ScriptedDialogs *m_dialogs = nullptr;
    Archiver *m_archiver = nullptr;
    int m_formsShown = 0;
};

void TestArchiver::init()
{
    m_db = new RaceDatabase;
    QVERIFY(m_db->open());
    m_dialogs = new ScriptedDialogs;
    // The Archiver works directly on m_db->data and has no parent widget.
    m_archiver = new Archiver(&m_db->data, nullptr);
    // Tests assert how often the form runner ran, so the counter starts at zero for each case.
    m_formsShown = 0;
}

void TestArchiver::cleanup()
{
    // Deleted in reverse order of creation: the Archiver points into m_db->data, so it must go
    // before the database, whose QTemporaryDir removes the folder when deleted.
    delete m_archiver;
    delete m_dialogs;
    delete m_db;
}

void TestArchiver::archive(const QString &name, const QString &remark, bool confirm)
{
    // Replaces showing the dialog: the name arrives as key presses, while the remark is set
    // straight into the form's own record rather than typed into the memo. ToolButton1Click
    // accepts, and form.result() is handed back as the runner's answer.
    m_archiver->setFormRunner([this, name, remark](TArchiveForm &form) {
        ++m_formsShown;
        typeText(form.VersenyName, name);
        form.Mem1T->setValue(QStringLiteral("Megjegyzés"), remark);
        form.ToolButton1Click();
        return form.result();
    });
    // Queued before the button is triggered, because the confirmation question is asked during
    // ToolButton5Click; confirm false makes the question come back declined.
    m_dialogs->answerQuestion(confirm);
    m_archiver->ToolButton5Click();
}

QStringList TestArchiver::results(int raceId)
{
    Engine::Result result;
    QString error;
    // A raceId of 0 or less drops the WHERE clause and lists every race; results(1) appends "
    // WHERE VersenyID = 1".
    const QString where = raceId > 0 ? QStringLiteral(" WHERE VersenyID = %1").arg(raceId) : QString();
    if (!m_db->data.Connection->query(QStringLiteral("SELECT Lejtra, Helyezés, Rajtszám, Név, Idő FROM Indulók") + where
                                          + QStringLiteral(" ORDER BY InduloID"),
                                      {}, &result, &error))
        return {error};
    QStringList lines;
    for (const QVariantList &row : std::as_const(result.rows)) {
        // Idő is stored as a date-time value; converted to milliseconds and divided by 10 it gives
        // hundredths, e.g. 12000 ms becomes 1200.
        const qint64 ms = RaceTime::toMilliseconds(Engine::fromSql(row.at(4), FieldType::DateTime));
        // The first arg takes the four string columns as %1 to %4; the second arg fills %5 with
        // the hundredths.
        lines << QStringLiteral("%1|%2|%3|%4|%5")
                     .arg(row.at(0).toString(), row.at(1).toString(), row.at(2).toString(), row.at(3).toString())
                     .arg(ms / 10);
    }
    return lines;
}

void TestArchiver::dialogLayout()
{
    TArchiveForm form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Verseny archiválása"));
    QCOMPARE(form.size(), QSize(402, 234));
    QCOMPARE(form.VersenyName->objectName(), QStringLiteral("VersenyName"));
    QCOMPARE(form.VersenyName->width(), 345);
    QCOMPARE(form.DBMemo1->size(), QSize(345, 89));
    QCOMPARE(form.ToolButton1->text(), QStringLiteral("Archiválás"));
    QCOMPARE(form.ToolButton4->text(), QStringLiteral("Inkább még ne"));
    QCOMPARE(form.ToolButton1->size(), QSize(114, 38));
    // The tool bar: a 49 px gap, "Archiválás", a 37 px gap, "Inkább még ne".
    const QList<QAction *> items = form.ToolBar1->actions();
    QCOMPARE(items.size(), 4);
    QCOMPARE(form.ToolBar1->widgetForAction(items.at(0))->width(), 49);
    QCOMPARE(form.ToolBar1->widgetForAction(items.at(1)), form.ToolButton1);
    QCOMPARE(form.ToolBar1->widgetForAction(items.at(2))->width(), 37);
    QCOMPARE(form.ToolBar1->widgetForAction(items.at(3)), form.ToolButton4);
    QStringList labels;
    for (const QLabel *label : form.findChildren<QLabel *>())
        labels << label->text();
    // Exactly these two captions must be present, in the order findChildren returns them.
    QCOMPARE(labels, (QStringList{QStringLiteral("Verseny neve"), QStringLiteral("Megjegyzés")}));

    // Its own one-row record, being inserted, not the red slide's record of the main window.
    QCOMPARE(form.Mem1T->name(), QStringLiteral("Mem1T"));
    QCOMPARE(form.Mem1S->objectName(), QStringLiteral("Mem1S"));
    QCOMPARE(form.Mem1S->dataSet(), form.Mem1T);
    // The form's record is already in Insert with its one row, so what the operator enters stays
    // unposted until the form takes it.
    QCOMPARE(form.Mem1T->state(), DataSet::State::Insert);
    QCOMPARE(form.Mem1T->recordCount(), 1);
    QCOMPARE(form.Mem1T->field(QStringLiteral("Verseny"))->size, 50);
    QCOMPARE(form.Mem1T->field(QStringLiteral("Megjegyzés"))->type, FieldType::Memo);
    // Editing in the dialog must not touch the main window's Mem1T record.
    QVERIFY(form.Mem1T != m_db->data.Mem1T);
}

void TestArchiver::dialogTakesTypedName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");
    QTest::newRow("short") << "Tavaszi kupa" << "Tavaszi kupa";
    // Sixty characters are typed and fifty kept, matching the field size of 50. Using 'é', two
    // bytes in UTF-8, shows that the limit counts characters, not bytes.
    QTest::newRow("50 characters is the longest") << QString(60, QChar(u'é')) << QString(50, QChar(u'é'));
}

void TestArchiver::dialogTakesTypedName()
{
    QFETCH(QString, typed);
    QFETCH(QString, name);
    TArchiveForm form;
    bool missed = false;
    // The action is queued now and runs inside form.exec() below, once the form is the active
    // modal window.
    whenModal<TArchiveForm>(
        [&](TArchiveForm *f) {
            // The remark is typed first so the memo's text is taken in before focus moves to the
            // name field.
            f->DBMemo1->setFocus();
            typeText(f->DBMemo1, QStringLiteral("Esős idő"));
            f->VersenyName->setFocus();
            QVERIFY(f->VersenyName->hasFocus());
            typeText(f->VersenyName, typed);
            // The name field still has the focus and its text is not in the record yet.
            QVERIFY(f->Mem1T->value(QStringLiteral("Verseny")).isNull());
            // Accepting while the name editor still holds focus must still pick up the typed name,
            // as the raceName comparison shows.
            QTest::mouseClick(f->ToolButton1, Qt::LeftButton);
        },
        &missed);
    const int result = form.exec();
    // missed stays false only when the form was found and became the active window before the
    // action ran.
    QVERIFY(!missed);
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(form.raceName(), name);
    QCOMPARE(form.remark(), QStringLiteral("Esős idő"));
    // A valid name raises no message box at all.
    QVERIFY(m_dialogs->calls().isEmpty());
}

void TestArchiver::dialogNeedsName()
{
    TArchiveForm form;
    bool missed = false;
    bool stayedOpen = false;
    bool nameFocused = false;
    whenModal<TArchiveForm>(
        [&](TArchiveForm *f) {
            f->DBMemo1->setFocus();
            // Each click without a name shows the name-required message and keeps the dialog open,
            // so two clicks must leave two identical entries.
            QTest::mouseClick(f->ToolButton1, Qt::LeftButton);
            QTest::mouseClick(f->ToolButton1, Qt::LeftButton); // no limit on attempts
            stayedOpen = f->isVisible();
            // After the refusal the focus is expected back on the name field, although the memo
            // had it before the click.
            nameFocused = f->VersenyName->hasFocus();
            typeText(f->VersenyName, QStringLiteral("Őszi futam"));
            QTest::mouseClick(f->ToolButton1, Qt::LeftButton);
        },
        &missed);
    const int result = form.exec();
    QVERIFY(!missed);
    QVERIFY(stayedOpen);
    QVERIFY(nameFocused);
    const QString needsName = QStringLiteral("Adj meg valami nevet. Anélkül nem lehet archiválni.");
    QCOMPARE(m_dialogs->texts(), (QStringList{needsName, needsName}));
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(form.raceName(), QStringLiteral("Őszi futam"));
}

void TestArchiver::dialogCancel_data()
{
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("Inkább még ne") << false;
    QTest::newRow("close box") << true;
}

void TestArchiver::dialogCancel()
{
    QFETCH(bool, closeBox);
    TArchiveForm form;
    bool missed = false;
    whenModal<TArchiveForm>(
        [&](TArchiveForm *f) {
            typeText(f->VersenyName, QStringLiteral("Mégsem"));
            // close() goes through the dialog's close event, which must end in Rejected just like
            // the cancel button.
            if (closeBox)
                f->close();
            else
                QTest::mouseClick(f->ToolButton4, Qt::LeftButton);
        },
        &missed);
    QCOMPARE(form.exec(), int(QDialog::Rejected));
    QVERIFY(!missed);
}

void TestArchiver::noRuns()
{
    // A participant with no runs: archiving must stop before the form appears.
    QVERIFY(m_db->addParticipant(1, QStringLiteral("Kiss Péter")));
    m_archiver->setFormRunner([this](TArchiveForm &) {
        ++m_formsShown;
        return int(QDialog::Rejected);
    });
    m_archiver->ToolButton5Click();
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("Nincsenek csúszások.")});
    // Zero forms proves the missing runs were detected before the form runner was called.
    QCOMPARE(m_formsShown, 0);
    QCOMPARE(m_db->count(QStringLiteral("Csúszók")), 1);
    QCOMPARE(m_db->count(QStringLiteral("Verseny")), 0);

    // After an archiving the runs are gone: archiving again says so.
    QVERIFY(m_db->addRun(1, 1000, Texts::SlideRed));
    // This run belongs to the participant added above, the first row of a fresh database, so its
    // id is 1.
    archive(QStringLiteral("Első"));
    // The recorded dialogs and the form counter are reset so the second attempt is judged alone.
    m_dialogs->clear();
    m_formsShown = 0;
    m_archiver->ToolButton5Click();
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("Nincsenek csúszások.")});
    QCOMPARE(m_formsShown, 0);
    // Still exactly one race: the second attempt wrote nothing.
    QCOMPARE(m_db->count(QStringLiteral("Verseny")), 1);
}

void TestArchiver::cancelledOrDeclinedWritesNothing_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QStringList>("asked");
    // Cancelling the form asks nothing; accepting and then declining asks the confirmation exactly
    // once.
    QTest::newRow("dialog cancelled") << false << QStringList{};
    QTest::newRow("confirmation declined") << true << QStringList{QStringLiteral("Biztosan archiválni szeretné a versenyt?")};
}

void TestArchiver::cancelledOrDeclinedWritesNothing()
{
    QFETCH(bool, accept);
    QFETCH(QStringList, asked);
    const int p = m_db->addParticipant(1, QStringLiteral("Kiss Péter"));
    QVERIFY(m_db->addRun(p, 1000, Texts::SlideRed));
    m_archiver->setFormRunner([accept](TArchiveForm &form) {
        typeText(form.VersenyName, QStringLiteral("Verseny"));
        if (accept)
            form.ToolButton1Click();
        else
            form.ToolButton4Click();
        return form.result();
    });
    // The answer is queued only when the form is accepted, because only then is the question
    // asked.
    if (accept)
        m_dialogs->answerQuestion(false);
    m_archiver->ToolButton5Click();
    QCOMPARE(m_dialogs->texts(), asked);
    QVERIFY(m_dialogs->unexpected().isEmpty());
    // Neither path writes a race or result, and neither removes the participant or the run.
    QCOMPARE(m_db->count(QStringLiteral("Verseny")), 0);
    QCOMPARE(m_db->count(QStringLiteral("Indulók")), 0);
    QCOMPARE(m_db->count(QStringLiteral("Csúszók")), 1);
    QCOMPARE(m_db->count(QStringLiteral("Csúszás")), 1);
}

void TestArchiver::archiveSequence_data()
{
    // participants: "start number|name" (ids from 1 in this order); runs: "participant id|slide|hundredths".
    QTest::addColumn<QStringList>("participants");
    QTest::addColumn<QStringList>("runs");
    QTest::addColumn<QStringList>("expected");

    // Only each participant's best time counts (Bence's 1600 is dropped): Bence 1200, Csaba 1300,
    // Andi 1500 become places 1 to 3, with Csaba stored under start number 12.
    QTest::newRow("runs on the red slide only")
        << QStringList{"1|Andi", "2|Bence", "12|Csaba"}
        << QStringList{"1|piros|1500", "2|piros|1200", "2|piros|1600", "3|piros|1300"}
        << QStringList{"piros|1|2|Bence|1200", "piros|2|12|Csaba|1300", "piros|3|1|Andi|1500"};
    // The yellow runs are entered first, yet red results are stored first. Andi's red best is 990
    // rather than 1000, places restart at 1 on yellow, and Csaba, who has no runs, gets no result
    // row.
    QTest::newRow("both slides, red stored first")
        << QStringList{"1|Andi", "2|Bence", "3|Csaba"}
        << QStringList{"1|sárga|1100", "2|sárga|900", "1|piros|1000", "1|piros|990"}
        << QStringList{"piros|1|1|Andi|990", "sárga|1|2|Bence|900", "sárga|2|1|Andi|1100"};
    QTest::newRow("runs on the yellow slide only")
        << QStringList{"7|Dóra"} << QStringList{"1|sárga|2500"} << QStringList{"sárga|1|7|Dóra|2500"};
    // A run whose participant id matches no row still gets ranked, stored with start number 0 and
    // an empty name.
    QTest::newRow("participant that cannot be looked up")
        << QStringList{"1|Andi"} << QStringList{"0|piros|1000", "1|piros|1100"}
        << QStringList{"piros|1|0||1000", "piros|2|1|Andi|1100"};
    QTest::newRow("start number longer than four digits is stored whole")
        << QStringList{"123456|Hosszú Szám"} << QStringList{"1|piros|1000"} << QStringList{"piros|1|123456|Hosszú Szám|1000"};
}

void TestArchiver::archiveSequence()
{
    QFETCH(QStringList, participants);
    QFETCH(QStringList, runs);
    QFETCH(QStringList, expected);
    // The part before the first bar is the start number; everything after it is the name.
    for (const QString &p : participants)
        QVERIFY(m_db->addParticipant(p.section(QLatin1Char('|'), 0, 0).toInt(), p.section(QLatin1Char('|'), 1)));
    for (const QString &r : runs) {
        const QStringList parts = r.split(QLatin1Char('|'));
        // The data order is id|slide|hundredths, while addRun takes hundredths before slide.
        QVERIFY(m_db->addRun(parts.at(0).toInt(), parts.at(2).toInt(), parts.at(1)));
    }
    // The race's date and time is that of the run the runs grid stands on.
    QVERIFY(m_db->data.CsuszasT->moveTo(0));
    const QDateTime raceTime = m_db->data.CsuszasT->value(QStringLiteral("Időpont")).toDateTime();
    // A current-runner row is posted before archiving so the test can check that archiving keeps
    // its value.
    QVERIFY(m_db->data.Mem1T->open());
    QVERIFY(m_db->data.Mem1T->append());
    QVERIFY(m_db->data.Mem1T->setValue(QStringLiteral("Csuszo1ID"), 1));
    QVERIFY(m_db->data.Mem1T->post());

    archive(QStringLiteral("Nyári kupa"), QStringLiteral("Napos idő"));

    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("Biztosan archiválni szeretné a versenyt?")});
    // One race row: id 1, the typed name, the run's date-time as Engine::dateTimeText writes it,
    // and the remark.
    QCOMPARE(m_db->dump(QStringLiteral("Verseny"), QStringLiteral("VersenyID")),
             QStringList{QStringLiteral("1|Nyári kupa|") + Engine::dateTimeText(raceTime) + QStringLiteral("|Napos idő")});
    QCOMPARE(results(1), expected);
    // With only one race, the filtered and unfiltered results must be identical.
    QCOMPARE(results(), expected);
    QCOMPARE(m_db->count(QStringLiteral("Csúszók")), 0);
    QCOMPARE(m_db->count(QStringLiteral("Csúszás")), 0);
    // All four run and ranking data sets end up empty and in Browse, with no row left being
    // edited.
    for (DataSet *set : {static_cast<DataSet *>(m_db->data.CsuszokT), static_cast<DataSet *>(m_db->data.CsuszasT),
                         static_cast<DataSet *>(m_db->data.Rangsor1T), static_cast<DataSet *>(m_db->data.Rangsor2T)}) {
        QVERIFY2(set->isEmpty(), qPrintable(set->name()));
        QCOMPARE(set->state(), DataSet::State::Browse);
    }
    // The race list stands on the new race; the current-runner records keep their values.
    QCOMPARE(m_db->data.VersenyT->value(QStringLiteral("VersenyID")).toInt(), 1);
    QCOMPARE(m_db->data.Mem1T->value(QStringLiteral("Csuszo1ID")).toInt(), 1);
}

void TestArchiver::tiedBestTimes()
{
    // Each start number is the row count plus one before the insert, giving 1 to 4; the runs below
    // assume ids 1 to 4.
    for (const char *name : {"Andi", "Bence", "Csaba", "Dóra"})
        QVERIFY(m_db->addParticipant(m_db->data.CsuszokT->recordCount() + 1, QString::fromUtf8(name)));
    QVERIFY(m_db->addRun(1, 1234, Texts::SlideRed));
    QVERIFY(m_db->addRun(2, 1234, Texts::SlideRed));
    QVERIFY(m_db->addRun(3, 1000, Texts::SlideRed));
    QVERIFY(m_db->addRun(4, 1234, Texts::SlideRed));
    // Dóra's 1300 is slower than her 1234, so three participants tie on 1234 behind Csaba's 1000.
    QVERIFY(m_db->addRun(4, 1300, Texts::SlideRed));
    // The ranking lists equal times in the database's order; the places follow that order.
    QVERIFY(m_db->data.Rangsor1T->requery());
    // The expected list is built from the red ranking itself, so it follows the tie order the
    // database chose, whatever that is.
    QStringList expected;
    for (int row = 0; row < m_db->data.Rangsor1T->recordCount(); ++row) {
        const DataSet *r = m_db->data.Rangsor1T;
        expected << QStringLiteral("piros|%1|%2|%3|%4")
                        .arg(row + 1)
                        .arg(r->textAt(row, r->fieldIndex(QStringLiteral("Rajtszám"))),
                             r->textAt(row, r->fieldIndex(QStringLiteral("Név"))))
                        .arg(RaceTime::toMilliseconds(r->valueAt(row, r->fieldIndex(QStringLiteral("idő")))) / 10);
    }
    QCOMPARE(expected.size(), 4);
    QCOMPARE(expected.first(), QStringLiteral("piros|1|3|Csaba|1000"));

    archive(QStringLiteral("Holtverseny"));
    const QStringList stored = results(1);
    QCOMPARE(stored, expected);
    QStringList tiedNames;
    // Places 2, 3 and 4 are each used once, all three carry 1234, and the names are sorted so the
    // check does not depend on the tie order.
    for (int i = 1; i < 4; ++i) {
        QCOMPARE(stored.at(i).section(QLatin1Char('|'), 1, 1).toInt(), i + 1); // consecutive, none shared
        QCOMPARE(stored.at(i).section(QLatin1Char('|'), 4, 4), QStringLiteral("1234"));
        tiedNames << stored.at(i).section(QLatin1Char('|'), 3, 3);
    }
    tiedNames.sort();
    QCOMPARE(tiedNames, (QStringList{QStringLiteral("Andi"), QStringLiteral("Bence"), QStringLiteral("Dóra")}));
}

void TestArchiver::failureRollsBack_data()
{
    QTest::addColumn<QString>("trigger");
    // Each trigger makes one statement abort with the text 'injected failure': before anything is
    // stored, after the race row, after the red results, or while deleting runs after the
    // participants are gone.
    QTest::newRow("writing the race row")
        << "CREATE TRIGGER Hiba BEFORE INSERT ON Verseny BEGIN SELECT RAISE(ABORT, 'injected failure'); END";
    QTest::newRow("first result, after the race row")
        << "CREATE TRIGGER Hiba BEFORE INSERT ON Indulók BEGIN SELECT RAISE(ABORT, 'injected failure'); END";
    QTest::newRow("first yellow result, after the red ones")
        << "CREATE TRIGGER Hiba BEFORE INSERT ON Indulók WHEN NEW.Lejtra = 'sárga' "
           "BEGIN SELECT RAISE(ABORT, 'injected failure'); END";
    QTest::newRow("emptying the runs, after the participants")
        << "CREATE TRIGGER Hiba BEFORE DELETE ON Csúszás BEGIN SELECT RAISE(ABORT, 'injected failure'); END";
}

void TestArchiver::failureRollsBack()
{
    QFETCH(QString, trigger);
    // Three participants with start numbers and ids 1 to 3.
    for (const char *name : {"Andi", "Bence", "Csaba"})
        QVERIFY(m_db->addParticipant(m_db->data.CsuszokT->recordCount() + 1, QString::fromUtf8(name)));
    QVERIFY(m_db->addRun(1, 1100, Texts::SlideRed));
    QVERIFY(m_db->addRun(2, 1000, Texts::SlideRed));
    QVERIFY(m_db->addRun(2, 1200, Texts::SlideYellow));
    QVERIFY(m_db->addRun(3, 1300, Texts::SlideYellow));
    // The cursors are moved off their first rows so the test can see that a rollback puts them
    // back where they were.
    QVERIFY(m_db->data.CsuszasT->moveTo(2));
    QVERIFY(m_db->data.CsuszokT->moveTo(1));
    // Both rankings are loaded, two participants each, before the failure.
    QVERIFY(m_db->data.Rangsor1T->requery());
    QVERIFY(m_db->data.Rangsor2T->requery());
    const QStringList participantsBefore = m_db->dump(QStringLiteral("Csúszók"), QStringLiteral("CsuszoID"));
    const QStringList runsBefore = m_db->dump(QStringLiteral("Csúszás"), QStringLiteral("CsuszasID"));
    QString error;
    // The trigger is installed only after data entry, so only the archiving meets it.
    QVERIFY2(m_db->data.Connection->execute(trigger, &error), qPrintable(error));

    archive(QStringLiteral("Félbemaradt"));

    // Two calls: the confirmation, then a message that carries the database's error text.
    QCOMPARE(m_dialogs->texts().size(), 2);
    QCOMPARE(m_dialogs->calls().at(1).kind, ScriptedDialogs::Kind::Message);
    QVERIFY2(m_dialogs->texts().at(1).contains(QStringLiteral("injected failure")), qPrintable(m_dialogs->texts().at(1)));
    // Whatever point the failure hit, no race or result row remains and participants and runs are
    // unchanged.
    QCOMPARE(m_db->count(QStringLiteral("Verseny")), 0);
    QCOMPARE(m_db->count(QStringLiteral("Indulók")), 0);
    QCOMPARE(m_db->dump(QStringLiteral("Csúszók"), QStringLiteral("CsuszoID")), participantsBefore);
    QCOMPARE(m_db->dump(QStringLiteral("Csúszás"), QStringLiteral("CsuszasID")), runsBefore);
    // The data sets match the database again, standing where the operator left them.
    QVERIFY(m_db->data.VersenyT->isEmpty());
    QCOMPARE(m_db->data.VersenyT->state(), DataSet::State::Browse);
    QCOMPARE(m_db->data.IndulokT->state(), DataSet::State::Browse);
    QVERIFY(m_db->data.IndulokT->isEmpty());
    QCOMPARE(m_db->data.CsuszokT->recordCount(), 3);
    QCOMPARE(m_db->data.CsuszokT->recNo(), 1);
    QCOMPARE(m_db->data.CsuszasT->recordCount(), 4);
    QCOMPARE(m_db->data.CsuszasT->recNo(), 2);
    // The rankings are reloaded to their two rows each.
    QCOMPARE(m_db->data.Rangsor1T->recordCount(), 2);
    QCOMPARE(m_db->data.Rangsor2T->recordCount(), 2);

    // Once the cause is gone, archiving again stores the race once, not twice.
    QVERIFY(m_db->data.Connection->execute(QStringLiteral("DROP TRIGGER Hiba"), &error));
    m_dialogs->clear();
    archive(QStringLiteral("Második próba"));
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("Biztosan archiválni szeretné a versenyt?")});
    QCOMPARE(m_db->count(QStringLiteral("Verseny")), 1);
    // The retry stores one result per participant per slide: Bence leads red with 1000 ahead of
    // Andi's 1100, and yellow with 1200 ahead of Csaba's 1300.
    QCOMPARE(results(), (QStringList{QStringLiteral("piros|1|2|Bence|1000"), QStringLiteral("piros|2|1|Andi|1100"),
                                     QStringLiteral("sárga|1|2|Bence|1200"), QStringLiteral("sárga|2|3|Csaba|1300")}));
    QCOMPARE(m_db->count(QStringLiteral("Csúszás")), 0);
}

// Archiving on a full disk fails as a whole (nothing is written) and the operator reads why: the
// disk's refusal alone, not a second failure of a rollback that had nothing left to undo.
void TestArchiver::fullDiskShowsTheRealCauseOnly()
{
    PRIVATE_MOUNTS_OR_SKIP();
    // A separate database, so its folder can be mounted over before the database file is created
    // in it.
    RaceDatabase db;
    QString why;
    // A 4 MiB tmpfs is placed over the temporary folder.
    QVERIFY2(PrivateMounts::tmpfs(db.dir.path(), 4 * 1024 * 1024, &why), qPrintable(why));
    // Declared after db, so the guard unmounts on every exit, including a failed check, before
    // db's destructor removes the folder.
    const auto unmount = qScopeGuard([&] { PrivateMounts::unmount(db.dir.path()); });
    QVERIFY(db.open());
    // Sixty participants with one run each: odd ids on red, even ids on yellow, times 1001 to
    // 1060.
    for (int i = 1; i <= 60; ++i) {
        QVERIFY(db.addParticipant(i, QStringLiteral("Versenyző %1").arg(i)));
        QVERIFY(db.addRun(i, 1000 + i, i % 2 ? Texts::SlideRed : Texts::SlideYellow));
    }
    QVERIFY(db.data.Rangsor1T->requery() && db.data.Rangsor2T->requery());
    const QStringList runsBefore = db.dump(QStringLiteral("Csúszás"), QStringLiteral("CsuszasID"));
    // The disk is filled only after data entry, so only the archiving runs out of room.
    QVERIFY2(PrivateMounts::fill(db.dir.path(), &why), qPrintable(why));

    // A local Archiver over this database; m_archiver still works on m_db.
    Archiver archiver(&db.data, nullptr);
    archiver.setFormRunner([](TArchiveForm &form) {
        typeText(form.VersenyName, QStringLiteral("Tele lemez"));
        form.ToolButton1Click();
        return form.result();
    });
    m_dialogs->answerQuestion(true);
    archiver.ToolButton5Click();

    QCOMPARE(m_dialogs->texts().size(), 2);
    // The message is exactly the database's own text, with nothing added by a failed rollback.
    QCOMPARE(m_dialogs->texts().at(1), QStringLiteral("database or disk is full"));
    QCOMPARE(db.count(QStringLiteral("Verseny")), 0);
    QCOMPARE(db.count(QStringLiteral("Indulók")), 0);
    QCOMPARE(db.dump(QStringLiteral("Csúszás"), QStringLiteral("CsuszasID")), runsBefore);
    // The data set still holds all sixty runs after the failure.
    QCOMPARE(db.data.CsuszasT->recordCount(), 60);

    // With room again the same archiving goes through.
    QVERIFY(PrivateMounts::unfill(db.dir.path()));
    m_dialogs->clear();
    // The form runner stays installed; only the confirmation answer needs queuing again.
    m_dialogs->answerQuestion(true);
    archiver.ToolButton5Click();
    QCOMPARE(m_dialogs->texts().size(), 1);
    QCOMPARE(db.count(QStringLiteral("Verseny")), 1);
    // Sixty results, one per participant, since each has exactly one run.
    QCOMPARE(db.count(QStringLiteral("Indulók")), 60);
    QCOMPARE(db.count(QStringLiteral("Csúszás")), 0);
}

void TestArchiver::filterFollowsRace()
{
    DataSet *races = m_db->data.VersenyT;
    DataSet *results = m_db->data.IndulokT;
    // No race yet: the design filter stays.
    QVERIFY(m_db->data.SettingsT->requery());
    QCOMPARE(results->filter(), QStringLiteral("VersenyID=1"));

    // Each call enters `runners` participants, numbered from 1, with one red run each, then
    // archives them as one race.
    const auto race = [this](const QString &name, int runners) {
        for (int i = 0; i < runners; ++i) {
            const int id = m_db->addParticipant(i + 1, QStringLiteral("%1 %2").arg(name).arg(i + 1));
            QVERIFY(m_db->addRun(id, 1000 + i, Texts::SlideRed));
        }
        archive(name);
    };
    race(QStringLiteral("Első"), 1);
    QVERIFY(races->locate(QStringLiteral("VersenyID"), 1));
    QCOMPARE(results->filter(), QStringLiteral("VersenyID=1"));
    QCOMPARE(results->recordCount(), 1);

    // Archiving does not move the filter: the list stands on the new race, the results still show
    // the race selected before.
    race(QStringLiteral("Második"), 3);
    QCOMPARE(races->value(QStringLiteral("VersenyID")).toInt(), 2);
    QCOMPARE(results->filter(), QStringLiteral("VersenyID=1"));

    // Moving away and back fires the race list's scroll, which sets the filter to the now-current
    // race 2.
    QVERIFY(races->moveTo(0));
    QVERIFY(races->moveTo(1));
    QCOMPARE(results->filter(), QStringLiteral("VersenyID=2"));
    QVERIFY(results->isFiltered());
    QCOMPARE(results->recordCount(), 3);
    // The current result row belongs to "Második 1", whose 1000 is the best time in that race.
    QCOMPARE(results->text(QStringLiteral("Név")), QStringLiteral("Második 1"));

    // The settings table's scroll applies the race list's current race too.
    QVERIFY(races->moveTo(0));
    // A stray filter is replaced on the settings requery by the race list's current race, 1.
    results->setFilter(QStringLiteral("VersenyID=99"));
    QVERIFY(m_db->data.SettingsT->requery());
    QCOMPARE(results->filter(), QStringLiteral("VersenyID=1"));
    QCOMPARE(results->recordCount(), 1);
}

void TestArchiver::archivePageGrids()
{
    // Two races, each with one participant running once on each slide, so each race gets two
    // results.
    for (const char *race : {"Első", "Második"}) {
        const int id = m_db->addParticipant(1, QString::fromUtf8(race));
        QVERIFY(m_db->addRun(id, 1000, Texts::SlideRed));
        QVERIFY(m_db->addRun(id, 1100, Texts::SlideYellow));
        archive(QString::fromUtf8(race));
    }
    DataGrid VersenyGrid;
    DataGrid RxDBGrid2;
    VersenyGrid.setDataSource(m_db->data.VersenyS);
    RxDBGrid2.setDataSource(m_db->data.IndulokS);
    // The testers check model consistency for the rest of the test, including the row changes
    // caused by switching races.
    QAbstractItemModelTester raceTester(VersenyGrid.model());
    QAbstractItemModelTester resultTester(RxDBGrid2.model());
    const auto titles = [](const QAbstractItemModel *model) {
        QStringList list;
        for (int c = 0; c < model->columnCount(); ++c)
            list << model->headerData(c, Qt::Horizontal).toString();
        return list;
    };
    QCOMPARE(titles(VersenyGrid.model()), (QStringList{QStringLiteral("Verseny"), QStringLiteral("Időpont"), QStringLiteral("Megjegyzés")}));
    QCOMPARE(titles(RxDBGrid2.model()), (QStringList{QStringLiteral("Helyezés"), QStringLiteral("Név"), QStringLiteral("Idő"),
                                                     QStringLiteral("Rajtszám"), QStringLiteral("Lejtra")}));

    // Selecting a race in the list shows its results.
    for (int row : {0, 1, 0}) {
        VersenyGrid.setCurrentIndex(VersenyGrid.model()->index(row, 0));
        QCOMPARE(m_db->data.VersenyT->recNo(), row);
        QCOMPARE(m_db->data.IndulokT->filter(), QStringLiteral("VersenyID=%1").arg(row + 1));
        QCOMPARE(RxDBGrid2.model()->rowCount(), 2);
        // Column 1 is the name and column 4 the slide; the second row is yellow because red
        // results are stored first.
        QCOMPARE(RxDBGrid2.model()->index(0, 1).data().toString(), row == 0 ? QStringLiteral("Első") : QStringLiteral("Második"));
        QCOMPARE(RxDBGrid2.model()->index(1, 4).data().toString(), QStringLiteral("sárga"));
    }
}

// QTEST_MAIN creates a QApplication, which whenModal needs for QApplication::activeModalWidget and
// the dialog tests need for their windows.
QTEST_MAIN(TestArchiver)
#include "tst_archiver.moc"
