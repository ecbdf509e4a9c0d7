#include "AppPaths.h"
#include "Backups.h"
#include "Clock.h"
#include "ErrorLog.h"
#include "RaceTime.h"
#include "StationData.h"
#include "Texts.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Copies of the database: made off the caller's thread with the same password, holding what was
// stored just before; requests during a copy folded into one more; rotation by the station's clock;
// a failed copy reported once without stopping anything; and the two steps of a restore, which keep
// the replaced file and delete nothing.
class TestBackups : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void copyHoldsTheRunJustStored();
    void requestsDuringACopyMakeOneMore();
    void secondFolderGetsItsCopyToo();
    void failedCopyIsOneMemoLineAndOneLogLine();
    void rotationKeepsTheRightFiles_data();
    void rotationKeepsTheRightFiles();
    void rotationOnlyTouchesCopies();
    void restoreKeepsTheReplacedFile();
    void restoreRefusesABadCopy_data();
    void restoreRefusesABadCopy();
    void unopenableDatabaseIsKeptAsItIs();
    void newestCopy();

private:
    QString dbPath() const { return m_dir->filePath(QStringLiteral("ADATOK/Lejtra.mdb")); }
    QString backupFolder() const { return m_dir->filePath(QStringLiteral("ADATOK/Mentés")); }
    bool addRun(int hundredths);
    // The times of the runs in a database file, read with the station's password (or the error).
    static QStringList runsIn(const QString &path, const QString &password = Texts::DatabasePassword);
    static QStringList filesIn(const QString &folder);
    // An empty file named as a copy made at `made`.
    void touchCopy(const QDateTime &made, const QString &tail = QString());
    bool waitForCopies(QSignalSpy &made, int count);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<StationData> m_data;
    std::unique_ptr<Backups> m_backups;
    QStringList m_shown;
    QDateTime m_now;
};

void TestBackups::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    AppPaths::overrideForTests(m_dir->path());
    m_now = QDateTime(QDate(2026, 6, 30), QTime(12, 0));
    Clock::setSourceForTests([this] { return m_now; });
    m_data = std::make_unique<StationData>();
    m_data->errorLog.setShower([this](const QString &text) { m_shown << text; });
    QVERIFY(QDir().mkpath(QFileInfo(dbPath()).absolutePath()));
    m_data->Connection->setConnectionString(Texts::connectionString(dbPath()));
    QString error;
    QVERIFY2(m_data->Connection->createDatabase(&error) && m_data->Connection->open(&error), qPrintable(error));
    for (TableDataSet *table : m_data->tables())
        QVERIFY2(m_data->OpenTable(table, &error) && table->isActive(), qPrintable(error));
    m_backups = std::make_unique<Backups>(m_data->Connection);
}

void TestBackups::cleanup()
{
    m_backups.reset();
    m_data.reset();
    Clock::setSourceForTests({});
    m_shown.clear();
    m_dir.reset();
}

bool TestBackups::addRun(int hundredths)
{
    DataSet *t = m_data->CsuszasT;
    return t->append() && t->setValue(QStringLiteral("Időpont"), m_now) && t->setValue(QStringLiteral("CsuszoID"), 1)
           && t->setValue(QStringLiteral("Idő"), RaceTime::fromHundredths(hundredths))
           && t->setValue(QStringLiteral("Lejtra"), Texts::SlideRed) && t->post();
}

QStringList TestBackups::runsIn(const QString &path, const QString &password)
{
    Engine engine;
    engine.setConnectionString(Texts::connectionString(path, password));
    QString error;
    Engine::Result result;
    if (!engine.open(&error) || !engine.query(QStringLiteral("SELECT Idő FROM Csúszás ORDER BY CsuszasID"), {}, &result, &error))
        return {QStringLiteral("error: ") + error};
    QStringList times;
    for (const QVariantList &row : std::as_const(result.rows))
        times << RaceTime::toText(Engine::fromSql(row.first(), FieldType::DateTime));
    return times;
}

QStringList TestBackups::filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

void TestBackups::touchCopy(const QDateTime &made, const QString &tail)
{
    QDir().mkpath(backupFolder());
    QFile f(QDir(backupFolder()).filePath(QStringLiteral("Lejtra_") + made.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss-zzz"))
                                          + tail + QStringLiteral(".mdb")));
    QVERIFY(f.open(QIODevice::WriteOnly));
}

bool TestBackups::waitForCopies(QSignalSpy &made, int count)
{
    // The copy runs on its own thread; its result arrives through the event loop.
    return QTest::qWaitFor([&] { return made.size() >= count && !m_backups->isBusy(); }, 20000) && made.size() == count;
}

void TestBackups::copyHoldsTheRunJustStored()
{
    QVERIFY(addRun(1234));
    QSignalSpy made(m_backups.get(), &Backups::copyMade);
    QSignalSpy memo(m_backups.get(), &Backups::memoLine);
    m_backups->request();
    QVERIFY(m_backups->isBusy());
    QVERIFY(waitForCopies(made, 1));
    const QString copy = made.first().first().toString();
    QCOMPARE(QFileInfo(copy).absolutePath(), backupFolder());
    QCOMPARE(QFileInfo(copy).fileName(), QStringLiteral("Lejtra_2026-06-30_12-00-00-000.mdb"));
    QCOMPARE(runsIn(copy), QStringList{QStringLiteral("12:340")});
    // Encrypted: not an SQLite file to anyone without the password.
    QFile raw(copy);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    QVERIFY(!raw.read(16).startsWith("SQLite format 3"));
    QVERIFY(runsIn(copy, QStringLiteral("rossz jelszó")).first().startsWith(QStringLiteral("error: ")));
    // One file, complete, nothing half-written beside it; the station's own database untouched.
    QCOMPARE(filesIn(backupFolder()), QStringList{QFileInfo(copy).fileName()});
    QCOMPARE(m_backups->copies().size(), 1);
    QVERIFY(memo.isEmpty());
    QVERIFY(addRun(1500));
    QCOMPARE(m_data->CsuszasT->recordCount(), 2);
}

void TestBackups::requestsDuringACopyMakeOneMore()
{
    QVERIFY(addRun(1000));
    QSignalSpy made(m_backups.get(), &Backups::copyMade);
    m_backups->request();
    // While the first copy runs, runs go on being stored and each asks for a copy.
    for (int i = 0; i < 4; ++i) {
        QVERIFY(addRun(1100 + i));
        m_backups->request();
    }
    QVERIFY(waitForCopies(made, 2));
    // The second copy, started after the first, holds every run.
    QCOMPARE(runsIn(made.at(1).first().toString()).size(), 5);
    QCOMPARE(filesIn(backupFolder()).size(), 2);
    QCOMPARE(filesIn(backupFolder()).last(), QStringLiteral("Lejtra_2026-06-30_12-00-00-000_2.mdb"));
}

void TestBackups::secondFolderGetsItsCopyToo()
{
    const QString stick = m_dir->filePath(QStringLiteral("pendrive/mentes"));
    m_backups->setSecondFolder(stick);
    QCOMPARE(m_backups->folders(), (QStringList{backupFolder(), stick}));
    QVERIFY(addRun(777));
    QSignalSpy made(m_backups.get(), &Backups::copyMade);
    m_backups->request();
    QVERIFY(waitForCopies(made, 2));
    QCOMPARE(runsIn(made.at(1).first().toString()), QStringList{QStringLiteral("07:770")});
    QCOMPARE(QFileInfo(made.at(1).first().toString()).absolutePath(), stick);
    QCOMPARE(m_backups->copies().size(), 2);
    // The same folder named twice is one folder.
    m_backups->setSecondFolder(backupFolder() + QStringLiteral("/"));
    QCOMPARE(m_backups->folders(), QStringList{backupFolder()});
}

void TestBackups::failedCopyIsOneMemoLineAndOneLogLine()
{
    // The second folder would have to be made below an ordinary file.
    QFile plain(m_dir->filePath(QStringLiteral("plain")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    m_backups->setSecondFolder(m_dir->filePath(QStringLiteral("plain/mentes")));
    QVERIFY(addRun(900));
    QSignalSpy made(m_backups.get(), &Backups::copyMade);
    QSignalSpy memo(m_backups.get(), &Backups::memoLine);
    m_backups->request();
    QVERIFY(waitForCopies(made, 1)); // the folder beside the database still gets its copy
    QCOMPARE(memo.size(), 1);
    const QString line = memo.first().first().toString();
    QVERIFY2(line.startsWith(Texts::BackupFailed.arg(QDir::toNativeSeparators(m_dir->filePath(QStringLiteral("plain/mentes"))), QString())),
             qPrintable(line));
    QFile log(ErrorLog::fileName());
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(log.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.first().endsWith(QStringLiteral(" < ") + line));
    QVERIFY(m_shown.isEmpty()); // no message box: the race goes on
    // The station keeps storing.
    QVERIFY(addRun(901));
}

void TestBackups::rotationKeepsTheRightFiles_data()
{
    QTest::addColumn<QList<QDateTime>>("copies");
    QTest::addColumn<QList<int>>("doomed"); // indexes into copies
    const QDateTime now(QDate(2026, 6, 30), QTime(12, 0));
    QList<QDateTime> today;
    for (int i = 0; i < 60; ++i)
        today << now.addSecs(-60 * i); // newest first
    QList<int> oldestTen;
    for (int i = 50; i < 60; ++i)
        oldestTen << i;
    // 60 copies today: the newest 50 stay; of the other ten the newest is today's newest, already kept.
    QTest::newRow("sixty today") << today << oldestTen;

    // One copy a day for 45 days: the newest 50 are all of them.
    QList<QDateTime> daily;
    for (int d = 0; d < 45; ++d)
        daily << now.addDays(-d);
    QTest::newRow("forty-five days, one a day") << daily << QList<int>{};

    // 50 copies this morning, then one a day back to 40 days ago, and three on one day.
    QList<QDateTime> mixed;
    for (int i = 0; i < 50; ++i)
        mixed << now.addSecs(-60 * i);
    QList<int> doomed;
    for (int d = 1; d <= 40; ++d) {
        mixed << now.addDays(-d);
        if (d >= 30) // days 30..40 back are not among the last 30 days
            doomed << int(mixed.size()) - 1;
        if (d == 10) {
            mixed << now.addDays(-d).addSecs(-3600) << now.addDays(-d).addSecs(-7200);
            doomed << int(mixed.size()) - 2 << int(mixed.size()) - 1; // that day's newest stays
        }
    }
    QTest::newRow("fifty today, forty days back") << mixed << doomed;

    // A copy dated after now (a clock set back) is among the newest and stays.
    QTest::newRow("future copy") << QList<QDateTime>{now.addDays(3), now} << QList<int>{};
}

void TestBackups::rotationKeepsTheRightFiles()
{
    QFETCH(QList<QDateTime>, copies);
    QFETCH(QList<int>, doomed);
    QList<Backups::Copy> list;
    for (int i = 0; i < copies.size(); ++i)
        list << Backups::Copy{QStringLiteral("copy%1").arg(i), copies.at(i), false};
    // The order given does not matter.
    std::reverse(list.begin(), list.end());
    QStringList expected;
    for (int i : doomed)
        expected << QStringLiteral("copy%1").arg(i);
    QStringList got = Backups::expired(list, QDateTime(QDate(2026, 6, 30), QTime(12, 0)));
    got.sort();
    expected.sort();
    QCOMPARE(got, expected);
}

void TestBackups::rotationOnlyTouchesCopies()
{
    // A folder after weeks of racing: sixty copies this morning, one a day since 20 May, four on 10 June.
    for (int i = 1; i <= 60; ++i)
        touchCopy(m_now.addSecs(-60 * i));
    for (QDate day(2026, 5, 20); day < m_now.date(); day = day.addDays(1))
        touchCopy(QDateTime(day, QTime(18, 0)));
    for (int h : {9, 10, 11})
        touchCopy(QDateTime(QDate(2026, 6, 10), QTime(h, 0)));
    // Not copies of this station's database, or kept by a restore: never deleted.
    touchCopy(QDateTime(QDate(2025, 1, 1), QTime(0, 0)), Texts::BackupKeptTail);
    for (const char *name : {"jegyzet.txt", "Masik_2025-01-01_00-00-00-000.mdb", "Lejtra_2025-01-01.mdb"}) {
        QFile f(QDir(backupFolder()).filePath(QString::fromUtf8(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

    QVERIFY(addRun(1000));
    QSignalSpy made(m_backups.get(), &Backups::copyMade);
    m_backups->request();
    QVERIFY(waitForCopies(made, 1));

    const QStringList left = filesIn(backupFolder());
    QStringList expected{QStringLiteral("Lejtra_2026-06-30_12-00-00-000.mdb")};
    for (int i = 1; i <= 49; ++i) // with the new copy, the newest fifty
        expected << QStringLiteral("Lejtra_") + m_now.addSecs(-60 * i).toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss-zzz"))
                        + QStringLiteral(".mdb");
    for (QDate day(2026, 6, 1); day < m_now.date(); day = day.addDays(1)) // the newest of each of the last 30 days
        expected << QStringLiteral("Lejtra_") + day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("_18-00-00-000.mdb");
    expected << QStringLiteral("Lejtra_2025-01-01_00-00-00-000") + Texts::BackupKeptTail + QStringLiteral(".mdb")
             << QStringLiteral("jegyzet.txt") << QStringLiteral("Masik_2025-01-01_00-00-00-000.mdb")
             << QStringLiteral("Lejtra_2025-01-01.mdb");
    expected.sort();
    QCOMPARE(left, expected);
}

void TestBackups::restoreKeepsTheReplacedFile()
{
    QVERIFY(addRun(1111));
    QSignalSpy made(m_backups.get(), &Backups::copyMade);
    m_backups->request();
    QVERIFY(waitForCopies(made, 1));
    const QString copy = made.first().first().toString();
    QVERIFY(addRun(2222)); // after the copy: only the replaced file has it

    m_now = m_now.addSecs(90);
    QString kept;
    QString error;
    QVERIFY2(m_backups->keepBeforeRestore(&kept, &error), qPrintable(error));
    QCOMPARE(QFileInfo(kept).fileName(), QStringLiteral("Lejtra_2026-06-30_12-01-30-000") + Texts::BackupKeptTail + QStringLiteral(".mdb"));
    // With the connection still open the file cannot be replaced.
    QVERIFY(!m_backups->putInPlace(copy, &error));
    QCOMPARE(error, Texts::BackupDatabaseStillOpen);

    const QStringList before = filesIn(backupFolder());
    m_data->closeAll();
    QVERIFY(!m_data->CsuszasT->isActive());
    QVERIFY2(m_backups->putInPlace(copy, &error), qPrintable(error));
    QVERIFY2(m_data->Connection->open(&error), qPrintable(error));

    QCOMPARE(runsIn(dbPath()), QStringList{QStringLiteral("11:110")});
    QCOMPARE(runsIn(kept), (QStringList{QStringLiteral("11:110"), QStringLiteral("22:220")}));
    QCOMPARE(runsIn(copy), QStringList{QStringLiteral("11:110")});
    QCOMPARE(filesIn(backupFolder()), before); // nothing deleted, nothing added by putting in place
    // The kept file is listed, marked, and rotation never takes it.
    const QList<Backups::Copy> copies = m_backups->copies();
    QCOMPARE(copies.size(), 2);
    QCOMPARE(copies.first().path, kept);
    QVERIFY(copies.first().keptAtRestore);
    QList<Backups::Copy> many = copies;
    for (int i = 0; i < 60; ++i)
        many << Backups::Copy{QStringLiteral("newer%1").arg(i), m_now.addSecs(100 + i), false};
    const QStringList doomed = Backups::expired(many, m_now.addYears(1));
    QVERIFY(doomed.contains(copy)); // an ordinary copy that old goes
    QVERIFY(!doomed.contains(kept));
}

void TestBackups::restoreRefusesABadCopy_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: the copy is made with another password
    QTest::newRow("damaged") << QByteArray(8192, 'x');
    QTest::newRow("another password") << QByteArray();
    QTest::newRow("missing") << QByteArray("-");
}

void TestBackups::restoreRefusesABadCopy()
{
    QFETCH(QByteArray, content);
    QVERIFY(addRun(1111));
    const QString bad = m_dir->filePath(QStringLiteral("bad.mdb"));
    if (content.isEmpty()) {
        QString error;
        Engine other;
        other.setConnectionString(Texts::connectionString(bad, QStringLiteral("más jelszó")));
        QVERIFY(other.createDatabase(&error));
    } else if (content != "-") {
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(content) == content.size());
    }
    QString error;
    QVERIFY(!Backups::check(bad, Texts::DatabasePassword, &error));
    m_data->closeAll();
    QVERIFY(!m_backups->putInPlace(bad, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(runsIn(dbPath()), QStringList{QStringLiteral("11:110")});
}

void TestBackups::unopenableDatabaseIsKeptAsItIs()
{
    // The station could not open its database (here: damaged); a copy made earlier takes its place.
    QVERIFY(addRun(1111));
    QSignalSpy made(m_backups.get(), &Backups::copyMade);
    m_backups->request();
    QVERIFY(waitForCopies(made, 1));
    m_data->closeAll();
    QFile db(dbPath());
    QVERIFY(db.open(QIODevice::WriteOnly | QIODevice::Truncate) && db.write(QByteArray(4096, 'x')) == 4096);
    db.close();
    QFile wal(dbPath() + QStringLiteral("-wal"));
    QVERIFY(wal.open(QIODevice::WriteOnly) && wal.write("stale") == 5);
    wal.close();

    m_now = m_now.addSecs(60);
    QString kept;
    QString error;
    QVERIFY2(m_backups->keepBeforeRestore(&kept, &error), qPrintable(error));
    QFile keptFile(kept);
    QVERIFY(keptFile.open(QIODevice::ReadOnly));
    QCOMPARE(keptFile.readAll(), QByteArray(4096, 'x'));
    QVERIFY(QFile::exists(kept + QStringLiteral("-wal"))); // its log moved with it, not lost
    QVERIFY2(m_backups->putInPlace(made.first().first().toString(), &error), qPrintable(error));
    QCOMPARE(runsIn(dbPath()), QStringList{QStringLiteral("11:110")});
}

void TestBackups::newestCopy()
{
    QCOMPARE(Backups::newestCopy(dbPath(), QString()), QString());
    touchCopy(QDateTime(QDate(2026, 6, 29), QTime(9, 0)));
    touchCopy(QDateTime(QDate(2026, 6, 28), QTime(9, 0)));
    const QString stick = m_dir->filePath(QStringLiteral("stick"));
    QVERIFY(QDir().mkpath(stick));
    QFile newer(QDir(stick).filePath(QStringLiteral("Lejtra_2026-06-29_10-00-00-000.mdb")));
    QVERIFY(newer.open(QIODevice::WriteOnly));
    QCOMPARE(Backups::newestCopy(dbPath(), QString()),
             QDir(backupFolder()).filePath(QStringLiteral("Lejtra_2026-06-29_09-00-00-000.mdb")));
    QCOMPARE(Backups::newestCopy(dbPath(), stick), newer.fileName());
}

QTEST_MAIN(TestBackups)
#include "tst_backups.moc"
