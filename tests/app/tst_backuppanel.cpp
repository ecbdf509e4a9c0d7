// The database's copies in the main window: made after archiving and after corrections, listed on
// the settings page and restored from there (the replaced database kept, the station's grids showing
// the restored data at once), and named in the start-up message when the database cannot be opened.

#include "BackupPanel.h"
#include "Backups.h"
#include "ArchivFrm.h"
#include "Archiver.h"
#include "Corrections.h"
#include "CorrectionsPanel.h"
#include "DataGrid.h"
#include "MainFrm.h"
#include "RaceTime.h"
#include "ShellTexts.h"
#include "StationHome.h"
#include "Texts.h"

#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// Each test builds its own station in a fresh StationHome, and the main form gets a plain QWidget
// as its Scoreboard, so no real scoreboard window is built.
class TestBackupPanel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void copiesFollowArchivingAndCorrections();
    void restoreFromTheSettingsPage();
    void unopenableDatabaseNamesTheNewestCopyWhichRestores();

private:
    std::unique_ptr<TMainForm> start();
    static bool addRun(TMainForm &form, int participant, int hundredths);
    static int addParticipant(TMainForm &form, int startNumber, const QString &name);
    static bool waitForCopy(TMainForm &form, QSignalSpy &made, int count);
    static void clickItem(QListWidget *list, int row);
    QString database() const { return m_home->filePath(QStringLiteral("ADATOK/Lejtra.mdb")); }

    std::unique_ptr<StationHome> m_home;
    QWidget m_scoreboard;
};

// A new StationHome per test gives each test its own settings file, database and dialog script;
// the test fails here if the temporary folder cannot be made.
void TestBackupPanel::init()
{
    m_home = std::make_unique<StationHome>();
    QVERIFY(m_home->isValid());
}

// Resetting m_home puts XDG_CONFIG_HOME back and removes the temporary folder. The forms live in
// the tests' own scope and are already gone.
void TestBackupPanel::cleanup()
{
    m_home.reset();
}

// The Scoreboard is set before show() so start-up finds it. A start-up that does not finish within
// qWaitFor's default wait only warns, so tests that depend on it check startupDone() themselves.
std::unique_ptr<TMainForm> TestBackupPanel::start()
{
    auto form = std::make_unique<TMainForm>();
    form->Scoreboard = &m_scoreboard;
    form->show();
    if (!QTest::qWaitFor([&] { return form->startupDone(); }))
        qWarning("the start-up did not run");
    return form;
}

// Returns the new participant's CsuszoID, or 0 as soon as any step fails, because the || chain
// stops at the first failure.
int TestBackupPanel::addParticipant(TMainForm &form, int startNumber, const QString &name)
{
    DataSet *p = form.Data->CsuszokT;
    if (!p->append() || !p->setValue(QStringLiteral("Rajtszám"), startNumber) || !p->setValue(QStringLiteral("Név"), name)
        || !p->post())
        return 0;
    return p->value(QStringLiteral("CsuszoID")).toInt();
}

// Adds a run on the red slide at a fixed moment. 1234 hundredths shows as "12:340" and 999 as
// "09:990". Requerying Rangsor1T at the end makes the ranking grid include the run, and the &&
// chain returns false at the first failing step.
bool TestBackupPanel::addRun(TMainForm &form, int participant, int hundredths)
{
    DataSet *t = form.Data->CsuszasT;
    return t->append() && t->setValue(QStringLiteral("Időpont"), QDateTime(QDate(2026, 6, 1), QTime(10, 0)))
           && t->setValue(QStringLiteral("Idő"), RaceTime::fromHundredths(hundredths))
           && t->setValue(QStringLiteral("CsuszoID"), participant) && t->setValue(QStringLiteral("Lejtra"), Texts::SlideRed)
           && t->post() && form.Data->Rangsor1T->requery();
}

// Waits up to 20 s for at least count copyMade signals and an idle Backups, then demands exactly
// count. For example, with count 2 after a void and an archive, a third copy makes this false.
bool TestBackupPanel::waitForCopy(TMainForm &form, QSignalSpy &made, int count)
{
    return QTest::qWaitFor([&] { return made.size() >= count && !form.Backup->isBusy(); }, 20000) && made.size() == count;
}

// Clicks the centre of the row's rectangle on the viewport, so the row is chosen the way the
// operator chooses it. That is what enables RestoreButton.
void TestBackupPanel::clickItem(QListWidget *list, int row)
{
    const QRect rect = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
}

void TestBackupPanel::copiesFollowArchivingAndCorrections()
{
    auto form = start();
    QVERIFY(form->startupDone());
    QSignalSpy made(form->Backup, &Backups::copyMade);
    const int anna = addParticipant(*form, 1, QStringLiteral("Kiss Anna"));
    QVERIFY(addRun(*form, anna, 1234));

    // A run voided through the runs' buttons: one copy, holding the void.
    auto *panel = form->findChild<CorrectionsPanel *>();
    QVERIFY(panel);
    QVERIFY(panel->VoidButton->isEnabled()); // the new run is the selected one
    // The choice is queued before the click because the dialog comes up while the click is being
    // handled.
    m_home->dialogs().answerChoice({true, -1, QString()});
    QTest::mouseClick(panel->VoidButton, Qt::LeftButton);
    QVERIFY(waitForCopy(*form, made, 1));
    QCOMPARE(form->Data->CsuszasT->recordCount(), 0);

    // Archiving: one more.
    QVERIFY(addRun(*form, anna, 1500));
    // This runner replaces showing the archive form. It fills in the race name in the edit and in
    // the record, presses "Archiválás" through its handler and returns the result, so no window
    // waits for input.
    form->RaceArchiver->setFormRunner([](TArchiveForm &f) {
        f.VersenyName->setText(QStringLiteral("Kupa"));
        f.Mem1T->setValue(QStringLiteral("Verseny"), QStringLiteral("Kupa"));
        f.ToolButton1Click();
        return f.result();
    });
    m_home->dialogs().answerQuestion(true);
    QTest::mouseClick(form->ToolButton5, Qt::LeftButton);
    QVERIFY(waitForCopy(*form, made, 2));
    QVERIFY(form->Data->CsuszasT->isEmpty());

    // Both are listed on the settings page, newest first.
    auto *list = form->findChild<BackupPanel *>();
    QVERIFY(list);
    form->Pages->setCurrentWidget(form->TabSheet5);
    QTRY_VERIFY(list->isVisible());
    QCOMPARE(list->CopyList->count(), 2);
    QCOMPARE(list->SecondFolder->text(), ShellTexts::SecondFolder.arg(ShellTexts::SecondFolderNone));
    // made.at(1) is the copy made after archiving. Its Verseny table holding "Kupa" shows the copy
    // was taken once the archive was written.
    Engine copy;
    copy.setConnectionString(Texts::connectionString(made.at(1).first().toString()));
    QString error;
    Engine::Result races;
    QVERIFY2(copy.open(&error) && copy.query(QStringLiteral("SELECT Verseny FROM Verseny"), {}, &races, &error), qPrintable(error));
    QCOMPARE(races.rows.value(0).value(0).toString(), QStringLiteral("Kupa"));
    // No dialog came up that the script did not expect.
    QVERIFY(m_home->dialogs().unexpected().isEmpty());
}

void TestBackupPanel::restoreFromTheSettingsPage()
{
    auto form = start();
    QSignalSpy made(form->Backup, &Backups::copyMade);
    const int anna = addParticipant(*form, 1, QStringLiteral("Kiss Anna"));
    QVERIFY(addRun(*form, anna, 1111));
    form->Backup->request();
    QVERIFY(waitForCopy(*form, made, 1));
    QVERIFY(addRun(*form, anna, 999)); // made after the copy
    // The 999 run fills the first row, so the change to "11:110" after the restore shows the grid
    // was refilled from the copy.
    QCOMPARE(form->RxDBGrid1->model()->index(0, 0).data().toString(), QStringLiteral("09:990"));

    form->Pages->setCurrentWidget(form->TabSheet5);
    auto *panel = form->findChild<BackupPanel *>();
    QTRY_VERIFY(panel->isVisible());
    QCOMPARE(panel->CopyList->count(), 1);
    QVERIFY(!panel->RestoreButton->isEnabled()); // nothing chosen yet
    clickItem(panel->CopyList, 0);
    QVERIFY(panel->RestoreButton->isEnabled());

    // Declined: nothing happens.
    m_home->dialogs().answerQuestion(false);
    QTest::mouseClick(panel->RestoreButton, Qt::LeftButton);
    // Declining leaves both runs in place and adds no kept file to the list.
    QCOMPARE(form->Data->CsuszasT->recordCount(), 2);
    QCOMPARE(panel->CopyList->count(), 1);

    // Clearing first leaves texts() with exactly the question and the result message. The result
    // is compared only up to its first colon, since only that part is fixed here.
    m_home->dialogs().clear();
    m_home->dialogs().answerQuestion(true);
    QTest::mouseClick(panel->RestoreButton, Qt::LeftButton);
    QCOMPARE(m_home->dialogs().texts().size(), 2);
    QVERIFY2(m_home->dialogs().texts().at(1).startsWith(ShellTexts::RestoreDone.section(QLatin1Char(':'), 0, 0)),
             qPrintable(m_home->dialogs().texts().at(1)));
    // The station shows the copy's data at once, and goes on ticking.
    QCOMPARE(form->Data->CsuszasT->recordCount(), 1);
    QCOMPARE(form->CsuszasokGrid->model()->rowCount(), 1);
    QCOMPARE(form->RxDBGrid1->model()->index(0, 0).data().toString(), QStringLiteral("11:110"));
    QVERIFY(form->Timer1->isActive());
    QVERIFY(form->Memo->toPlainText().contains(QStringLiteral("Visszaállítva: ")));
    // The replaced database is kept, listed, and holds the run made after the copy; the copy stays.
    QCOMPARE(panel->CopyList->count(), 2);
    const QList<Backups::Copy> copies = form->Backup->copies();
    QVERIFY(copies.first().keptAtRestore);
    Engine kept;
    kept.setConnectionString(Texts::connectionString(copies.first().path));
    QString error;
    Engine::Result runs;
    QVERIFY2(kept.open(&error) && kept.query(QStringLiteral("SELECT COUNT(*) FROM Csúszás"), {}, &runs, &error), qPrintable(error));
    QCOMPARE(runs.rows.value(0).value(0).toInt(), 2);
    QVERIFY(QFile::exists(made.first().first().toString()));
    // And the station stores on into the restored file.
    QVERIFY(addRun(*form, anna, 1200));
    QCOMPARE(form->Data->CsuszasT->recordCount(), 2);
}

void TestBackupPanel::unopenableDatabaseNamesTheNewestCopyWhichRestores()
{
    QString newest;
    {
        auto form = start();
        QSignalSpy made(form->Backup, &Backups::copyMade);
        const int anna = addParticipant(*form, 1, QStringLiteral("Kiss Anna"));
        QVERIFY(addRun(*form, anna, 1111));
        form->Backup->request();
        QVERIFY(waitForCopy(*form, made, 1));
        QVERIFY(addRun(*form, anna, 1222));
        form->Backup->request();
        QVERIFY(waitForCopy(*form, made, 2));
        newest = made.at(1).first().toString();
        form->close();
    }
    // The disk damaged the database.
    QFile db(database());
    // 8192 bytes of 'x' replace the database, so the next start-up cannot open it.
    QVERIFY(db.open(QIODevice::WriteOnly | QIODevice::Truncate) && db.write(QByteArray(8192, 'x')) == 8192);
    db.close();
    // Cleared so that texts() holds only what the second start-up shows.
    m_home->dialogs().clear();

    auto form = start();
    QVERIFY(form->startupDone());
    const QStringList shown = m_home->dialogs().texts();
    QVERIFY(!shown.isEmpty());
    QVERIFY2(shown.first().startsWith(QStringLiteral("Connection open error: ")), qPrintable(shown.first()));
    // The start-up message must end with the newest copy's path in native separators.
    QVERIFY2(shown.first().endsWith(ShellTexts::NewestCopy.arg(QDir::toNativeSeparators(newest))), qPrintable(shown.first()));
    QVERIFY(!form->Data->CsuszasT->isActive());

    // From the settings page the newest copy takes the damaged file's place; the damaged file is kept.
    m_home->dialogs().clear();
    form->Pages->setCurrentWidget(form->TabSheet5);
    auto *panel = form->findChild<BackupPanel *>();
    QTRY_VERIFY(panel->isVisible());
    QCOMPARE(panel->CopyList->count(), 2);
    // Row 0 is the newest copy, the one the start-up message named.
    clickItem(panel->CopyList, 0);
    m_home->dialogs().answerQuestion(true);
    QTest::mouseClick(panel->RestoreButton, Qt::LeftButton);
    const QStringList told = m_home->dialogs().texts();
    // Two texts are expected, the question and the result, and the result must not begin like
    // RestoreFailed.
    QVERIFY2(told.size() == 2 && !told.at(1).startsWith(ShellTexts::RestoreFailed.left(10)),
             qPrintable(told.join(QLatin1Char('\n'))));
    QVERIFY(form->Data->CsuszasT->isActive());
    QCOMPARE(form->CsuszasokGrid->model()->rowCount(), 2);
    QCOMPARE(form->CsuszokGrid->model()->rowCount(), 1);
    // Three entries are listed: the two copies and the kept damaged file.
    QCOMPARE(panel->CopyList->count(), 3);
    const QList<Backups::Copy> copies = form->Backup->copies();
    QFile damaged(copies.first().path);
    QVERIFY(copies.first().keptAtRestore);
    QVERIFY(damaged.open(QIODevice::ReadOnly));
    // The kept file still holds the damaged bytes unchanged.
    QCOMPARE(damaged.readAll(), QByteArray(8192, 'x'));
}

QTEST_MAIN(TestBackupPanel)
#include "tst_backuppanel.moc"
