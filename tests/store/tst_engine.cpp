#include "Engine.h"
#include "RaceTime.h"
#include "Texts.h"

#include "PrivateMounts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The database engine: connection string, creating and opening an encrypted file, failures with a
// message at the step where they happen, values (milliseconds, Unicode), ids never reused,
// the file as the sqlcipher tool sees it, and a posted row surviving a killed process.
class TestEngine : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void parseConnectionString_data();
    void parseConnectionString();
    void createAndOpen();
    void failures_data();
    void failures();
    void createNeedsNewFile();
    void tableNamesSkipSystemTables();
    void failedStatementGivesMessage();
    void fromSql_data();
    void fromSql();
    void raceTimeKeepsMilliseconds();
    void dateTimesOrderInSql();
    void unicodeRoundTrip();
    void idsNeverReused();
    void transactionRollsBack();
    void pathRoundTrip_data();
    void pathRoundTrip();
    void folderWithSemicolon();
    void readOnlyFileIsSeen();
    void lockGivesUpWithinTheShortWait();
    void fullDiskRollbackHasNothingLeft();
    void encryptedForSqlcipherTool();
    void postedRowSurvivesKill();

private:
    // Only valid between init and cleanup, because m_dir is replaced for every test.
    QString path(const QString &name = QStringLiteral("Lejtra.mdb")) const { return m_dir->filePath(name); }
    bool createOpen(Engine &engine, const QString &file);

    // Owned: created in init and deleted in cleanup. Deleting a QTemporaryDir removes the folder
    // and every database file a test left in it.
    QTemporaryDir *m_dir = nullptr;
};

// Uses the one-argument Texts::connectionString, so the file gets the station's password.
// createDatabase refuses a file that already exists (see createNeedsNewFile), so pass a path that
// has not been used yet. The message goes to qWarning because the caller's QVERIFY only sees
// false.
bool TestEngine::createOpen(Engine &engine, const QString &file)
{
    engine.setConnectionString(Texts::connectionString(file));
    QString error;
    if (!engine.createDatabase(&error) || !engine.open(&error)) {
        qWarning() << error;
        return false;
    }
    return true;
}

void TestEngine::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
}

void TestEngine::cleanup()
{
    delete m_dir;
    m_dir = nullptr;
}

// Each row gives a connection string, whether parsing should succeed, and, only when it does, the
// expected source and password.
void TestEngine::parseConnectionString_data()
{
    QTest::addColumn<QString>("connection");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("password");
    QTest::newRow("station's own") << Texts::connectionString(QStringLiteral("/x/ADATOK/Lejtra.mdb")) << true
                                   << "/x/ADATOK/Lejtra.mdb" << "BorokTavaszDomb";
    QTest::newRow("accented path") << Texts::connectionString(QStringLiteral("/x/Adatok/Lejtő.mdb"), QString())
                                   << true << "/x/Adatok/Lejtő.mdb" << "";
    // Key names are matched without regard to case, and unknown keys such as provider are ignored.
    QTest::newRow("keys in other case") << "provider=X;DATA SOURCE=/a.db;jet oledb:database password=pw" << true
                                        << "/a.db" << "pw";
    QTest::newRow("no data source") << "Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=x" << false
                                    << "" << "";
    QTest::newRow("folder with a semicolon") << Texts::connectionString(QStringLiteral("/x/A;B/Lejtra.mdb")) << true
                                             << "/x/A;B/Lejtra.mdb" << "BorokTavaszDomb";
    // Inside double quotes a doubled quote stands for one quote, and a semicolon is part of the
    // value. The blank after the closing quote is dropped. The result is /x/a "b";c.mdb.
    QTest::newRow("quoted, quote doubled") << "Data Source=\"/x/a \"\"b\"\";c.mdb\" ;Jet OLEDB:Database Password=pw" << true
                                           << "/x/a \"b\";c.mdb" << "pw";
    QTest::newRow("single quotes") << "Data Source='/x/a;b.mdb';Jet OLEDB:Database Password='p;w'" << true
                                   << "/x/a;b.mdb" << "p;w";
    // A quote that is never closed makes the whole string fail, rather than running on to the end
    // of the string.
    QTest::newRow("quote never closed") << "Data Source=\"/x/a;Jet OLEDB:Database Password=pw" << false << "" << "";
    QTest::newRow("empty") << "" << false << "" << "";
}

void TestEngine::parseConnectionString()
{
    QFETCH(QString, connection);
    QFETCH(bool, ok);
    QFETCH(QString, source);
    QFETCH(QString, password);
    QString s, p, error;
    // On failure only a non-empty error is required; s and p are not compared.
    QCOMPARE(Engine::parseConnectionString(connection, &s, &p, &error), ok);
    if (ok) {
        QCOMPARE(s, source);
        QCOMPARE(p, password);
    } else {
        QVERIFY(!error.isEmpty());
    }
}

void TestEngine::createAndOpen()
{
    Engine engine;
    QVERIFY(createOpen(engine, path()));
    QStringList tables;
    QString error;
    QVERIFY(engine.tableNames(&tables, &error));
    QVERIFY(tables.isEmpty());
    Engine::Result r;
    // New files use the write-ahead log, which is why encryptedForSqlcipherTool also scans the
    // -wal file.
    QVERIFY(engine.query(QStringLiteral("PRAGMA journal_mode"), {}, &r, &error));
    QCOMPARE(r.rows.value(0).value(0).toString(), QStringLiteral("wal"));
    QVERIFY(engine.query(QStringLiteral("PRAGMA synchronous"), {}, &r, &error));
    QCOMPARE(r.rows.value(0).value(0).toInt(), 2); // FULL
}

void TestEngine::failures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected"); // a part of the message
    // Both of the first two rows expect the wrong-password text: the engine gives the same message
    // for a damaged file as for a wrong key.
    QTest::newRow("wrong password") << "password" << Texts::EngineWrongPassword.trimmed();
    QTest::newRow("damaged file") << "corrupt" << Texts::EngineWrongPassword.trimmed();
    // Only the text before the first % placeholder is compared, so the check does not depend on
    // the path put into the message.
    QTest::newRow("missing file") << "missing" << Texts::EngineFileMissing.section(QLatin1Char('%'), 0, 0);
    QTest::newRow("missing folder (create)") << "folder" << Texts::EngineNoFolder;
}

void TestEngine::failures()
{
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    QString error;
    Engine engine;
    // The creator's own scope closes it before the second engine tries the wrong password.
    if (kind == QLatin1String("password")) {
        {
            Engine creator;
            QVERIFY(createOpen(creator, path()));
            QVERIFY(creator.execute(QStringLiteral("CREATE TABLE Verseny (VersenyID Counter( 1, 1) , Primary key( VersenyID) )"), &error));
        }
        engine.setConnectionString(Texts::connectionString(path(), QStringLiteral("rossz")));
        QVERIFY(!engine.open(&error));
    } else if (kind == QLatin1String("corrupt")) {
        QFile f(path());
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.write(QByteArray(4096, 'x')) == 4096);
        f.close();
        engine.setConnectionString(Texts::connectionString(path()));
        QVERIFY(!engine.open(&error));
    } else if (kind == QLatin1String("missing")) {
        engine.setConnectionString(Texts::connectionString(path()));
        QVERIFY(!engine.open(&error));
        QVERIFY(!QFile::exists(path())); // opening never creates a file
    } else {
        // The folder "nincs" is never made, so createDatabase has to fail rather than create
        // folders.
        engine.setConnectionString(Texts::connectionString(m_dir->filePath(QStringLiteral("nincs/Lejtra.mdb"))));
        QVERIFY(!engine.createDatabase(&error));
    }
    // Whatever the step that failed, the engine must be left closed. A later execute then fails
    // with exactly EngineNotOpen, which replaces the earlier message.
    QVERIFY2(error.contains(expected), qPrintable(error));
    QVERIFY(!engine.isOpen());
    QVERIFY(!engine.execute(QStringLiteral("Delete From Csúszók"), &error));
    QCOMPARE(error, Texts::EngineNotOpen);
}

void TestEngine::createNeedsNewFile()
{
    Engine engine;
    QVERIFY(createOpen(engine, path()));
    engine.close();
    QString error;
    // The second create is on the same path that already exists.
    QVERIFY(!engine.createDatabase(&error));
    QVERIFY2(error.startsWith(Texts::EngineAlreadyExists), qPrintable(error));
    QVERIFY(engine.open(&error)); // the existing file is untouched
}

void TestEngine::tableNamesSkipSystemTables()
{
    Engine engine;
    QVERIFY(createOpen(engine, path()));
    QString error;
    QVERIFY(engine.execute(QStringLiteral("CREATE TABLE Csúszók (CsuszoID Counter( 1, 1) , Név VARCHAR(50) , Primary key( CsuszoID) )"), &error));
    QVERIFY(engine.execute(QStringLiteral("CREATE TABLE Settings (Id Counter( 1, 1) , Primary key( Id) )"), &error));
    QStringList tables;
    QVERIFY(engine.tableNames(&tables, &error));
    QCOMPARE(tables, (QStringList{QStringLiteral("Csúszók"), QStringLiteral("Settings")})); // no sqlite_sequence
}

void TestEngine::failedStatementGivesMessage()
{
    Engine engine;
    QVERIFY(createOpen(engine, path()));
    QString error;
    // SQLite's own wording is passed through in the message.
    QVERIFY(!engine.execute(QStringLiteral("ALTER TABLE Nincs ADD X Integer "), &error));
    QVERIFY2(error.contains(QStringLiteral("no such table")), qPrintable(error));
    Engine::Result r;
    QVERIFY(!engine.query(QStringLiteral("SELEC 1"), {}, &r, &error));
    QVERIFY(error.contains(QStringLiteral("syntax error")));
}

void TestEngine::fromSql_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("expected");
    // A race time is a datetime on RaceTime::zeroDate whose time of day is the elapsed time, so
    // 12.34 s is stored as 00:00:12.340.
    const QDateTime race(RaceTime::zeroDate(), QTime(0, 0, 12, 340));
    QTest::newRow("race time") << QVariant(QStringLiteral("1899-12-30 00:00:12.340")) << int(FieldType::DateTime) << QVariant(race);
    QTest::newRow("ISO with T") << QVariant(QStringLiteral("2024-05-01T10:11:12.345")) << int(FieldType::DateTime)
                                << QVariant(QDateTime(QDate(2024, 5, 1), QTime(10, 11, 12, 345)));
    // There is no 30 February, and the result is null instead of a date carried into March.
    QTest::newRow("impossible date") << QVariant(QStringLiteral("2024-02-30 10:11:12.345")) << int(FieldType::DateTime) << QVariant();
    QTest::newRow("not a date") << QVariant(QStringLiteral("tegnap")) << int(FieldType::DateTime) << QVariant();
    QTest::newRow("integer") << QVariant(qlonglong(42)) << int(FieldType::Integer) << QVariant(42);
    QTest::newRow("text in a number column") << QVariant(QStringLiteral("x")) << int(FieldType::Integer) << QVariant();
    QTest::newRow("boolean") << QVariant(qlonglong(1)) << int(FieldType::Boolean) << QVariant(true);
    QTest::newRow("float") << QVariant(1.5) << int(FieldType::Float) << QVariant(1.5);
    QTest::newRow("number in a text column") << QVariant(qlonglong(7)) << int(FieldType::Text) << QVariant(QStringLiteral("7"));
    QTest::newRow("null") << QVariant() << int(FieldType::Text) << QVariant();
}

void TestEngine::fromSql()
{
    QFETCH(QVariant, stored);
    QFETCH(int, type);
    QFETCH(QVariant, expected);
    // Nullness is compared first and then the exact type. For example, qlonglong 42 must come back
    // as int 42, and qlonglong 7 in a text column as the string "7".
    const QVariant value = Engine::fromSql(stored, FieldType(type));
    QCOMPARE(value.isNull(), expected.isNull());
    if (!expected.isNull()) {
        QCOMPARE(value.typeId(), expected.typeId());
        QCOMPARE(value, expected);
    }
}

void TestEngine::raceTimeKeepsMilliseconds()
{
    Engine engine;
    QVERIFY(createOpen(engine, path()));
    QString error;
    QVERIFY(engine.execute(QStringLiteral("CREATE TABLE Csúszás (CsuszasID Counter( 1, 1) , Idő DATETIME , Primary key( CsuszasID) )"), &error));
    // 1234 hundredths is 12340 ms, which RaceTime::toText shows as "12:340".
    QVERIFY(engine.execute(QStringLiteral("INSERT INTO Csúszás (Idő) VALUES (?)"), &error,
                           {RaceTime::fromHundredths(1234)}));
    Engine::Result r;
    QVERIFY(engine.query(QStringLiteral("SELECT Idő FROM Csúszás"), {}, &r, &error));
    const QVariant back = Engine::fromSql(r.rows.value(0).value(0), FieldType::DateTime);
    QCOMPARE(back.toDateTime().time(), QTime(0, 0, 12, 340));
    QCOMPARE(back.toDateTime().date(), RaceTime::zeroDate());
    QCOMPARE(RaceTime::toText(back), QStringLiteral("12:340"));
}

void TestEngine::dateTimesOrderInSql()
{
    Engine engine;
    QVERIFY(createOpen(engine, path()));
    QString error;
    QVERIFY(engine.execute(QStringLiteral("CREATE TABLE T (Id Counter( 1, 1) , Idő DATETIME , Primary key( Id) )"), &error));
    // Inserted out of order, so min() and ORDER BY in SQL must sort the stored form like the times
    // themselves. For example, 900 hundredths (9000 ms) comes first, and 10000 hundredths (100000
    // ms) comes last.
    for (int h : {5999, 1234, 1233, 900, 10000})
        QVERIFY(engine.execute(QStringLiteral("INSERT INTO T (Idő) VALUES (?)"), &error, {RaceTime::fromHundredths(h)}));
    Engine::Result r;
    QVERIFY(engine.query(QStringLiteral("SELECT min(Idő) FROM T"), {}, &r, &error));
    QCOMPARE(RaceTime::toMilliseconds(Engine::fromSql(r.rows.value(0).value(0), FieldType::DateTime)), 9000);
    QVERIFY(engine.query(QStringLiteral("SELECT Idő FROM T ORDER BY Idő"), {}, &r, &error));
    QList<qint64> ms;
    for (const QVariantList &row : r.rows)
        ms << RaceTime::toMilliseconds(Engine::fromSql(row.value(0), FieldType::DateTime));
    QCOMPARE(ms, (QList<qint64>{9000, 12330, 12340, 59990, 100000}));
}

void TestEngine::unicodeRoundTrip()
{
    Engine engine;
    QVERIFY(createOpen(engine, path(QStringLiteral("Lejtő adatai.mdb"))));
    QString error;
    QVERIFY(engine.execute(QStringLiteral("CREATE TABLE Csúszók (CsuszoID Counter( 1, 1) , Név VARCHAR(5) , Primary key( CsuszoID) )"), &error));
    const QString name = QStringLiteral("Árvíztűrő tükörfúrógép");
    // VARCHAR(5) in the definition cuts nothing.
    QVERIFY(engine.execute(QStringLiteral("INSERT INTO Csúszók (Név) VALUES (?)"), &error, {name}));
    Engine::Result r;
    // The table and column names are written in lower case here and still match. The double-quoted
    // text is not a column, so SQLite takes it as a string.
    QVERIFY(engine.query(QStringLiteral("SELECT Név FROM csúszók WHERE név = \"Árvíztűrő tükörfúrógép\""), {}, &r, &error));
    QCOMPARE(r.columns, QStringList{QStringLiteral("Név")});
    QCOMPARE(r.rows.value(0).value(0).toString(), name);
}

void TestEngine::idsNeverReused()
{
    Engine engine;
    QVERIFY(createOpen(engine, path()));
    QString error;
    QVERIFY(engine.execute(QStringLiteral("CREATE TABLE Csúszók (CsuszoID Counter( 1, 1) , Név VARCHAR(50) , Primary key( CsuszoID) )"), &error));
    QVERIFY(engine.execute(QStringLiteral("INSERT INTO Csúszók (Név) VALUES ('a')"), &error));
    QVERIFY(engine.execute(QStringLiteral("INSERT INTO Csúszók (Név) VALUES ('b')"), &error));
    // The Counter columns count on across deletes: after id 2 is deleted and the file reopened,
    // the next insert gets 3, not 2.
    QCOMPARE(engine.lastInsertId(), 2);
    QVERIFY(engine.execute(QStringLiteral("DELETE FROM Csúszók WHERE CsuszoID = 2"), &error));
    engine.close();
    QVERIFY(engine.open(&error));
    QVERIFY(engine.execute(QStringLiteral("INSERT INTO Csúszók (Név) VALUES ('c')"), &error));
    QCOMPARE(engine.lastInsertId(), 3);
}

void TestEngine::transactionRollsBack()
{
    Engine engine;
    QVERIFY(createOpen(engine, path()));
    QString error;
    QVERIFY(engine.execute(QStringLiteral("CREATE TABLE T (Id Counter( 1, 1) , Primary key( Id) )"), &error));
    // The first transaction is rolled back and leaves no row; the second is committed and leaves
    // one.
    QVERIFY(engine.begin(&error));
    QVERIFY(engine.execute(QStringLiteral("INSERT INTO T DEFAULT VALUES"), &error));
    QVERIFY(engine.rollback(&error));
    Engine::Result r;
    QVERIFY(engine.query(QStringLiteral("SELECT count(*) FROM T"), {}, &r, &error));
    QCOMPARE(r.rows.value(0).value(0).toInt(), 0);
    QVERIFY(engine.begin(&error));
    QVERIFY(engine.execute(QStringLiteral("INSERT INTO T DEFAULT VALUES"), &error));
    QVERIFY(engine.commit(&error));
    QVERIFY(engine.query(QStringLiteral("SELECT count(*) FROM T"), {}, &r, &error));
    QCOMPARE(r.rows.value(0).value(0).toInt(), 1);
}

void TestEngine::pathRoundTrip_data()
{
    QTest::addColumn<QString>("path");
    // Paths that would break a parser that splits at ';' or '=', or that trims or unquotes the
    // value.
    QTest::newRow("plain") << "/adat/ADATOK/Lejtra.mdb";
    QTest::newRow("semicolons") << "/adat/2026;tavasz;döntő/Lejtra.mdb";
    QTest::newRow("quotes") << "/adat/\"Nagy\" verseny/Lejtra.mdb";
    QTest::newRow("leading quote") << "'idézet'/Lejtra.mdb";
    QTest::newRow("blanks at the ends") << " /adat/Lejtra.mdb ";
    QTest::newRow("key-like text") << "/adat/x;Jet OLEDB:Database Password=y/Lejtra.mdb";
}

// Whatever the folder is called, the connection string carries the path as it stands.
void TestEngine::pathRoundTrip()
{
    QFETCH(QString, path);
    QString source, password, error;
    // connectionString has to quote whatever the path needs, so that parsing gives back the exact
    // path, blanks at the ends included.
    QVERIFY2(Engine::parseConnectionString(Texts::connectionString(path), &source, &password, &error), qPrintable(error));
    QCOMPARE(source, path);
    QCOMPARE(password, Texts::DatabasePassword);
    Engine engine;
    engine.setConnectionString(Texts::connectionString(path));
    // databasePath comes from the same parsing of the stored connection string.
    QCOMPARE(engine.databasePath(), path);
}

void TestEngine::folderWithSemicolon()
{
    // A folder whose name contains a semicolon, created for real on disk.
    const QString folder = path(QStringLiteral("Verseny;2026"));
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/Lejtra.mdb");
    {
        Engine engine;
        QVERIFY(createOpen(engine, file));
        QString error;
        QVERIFY2(engine.execute(QStringLiteral("CREATE TABLE T (A INTEGER)"), &error), qPrintable(error));
    }
    QVERIFY(QFile::exists(file));
    // Nothing may appear at "Verseny", the part before the semicolon, which a split at ';' would
    // have taken as the path.
    QVERIFY(!QFile::exists(path(QStringLiteral("Verseny"))));
    Engine again;
    again.setConnectionString(Texts::connectionString(file));
    QString error;
    QVERIFY2(again.open(&error), qPrintable(error));
    QStringList tables;
    QVERIFY(again.tableNames(&tables, &error));
    QCOMPARE(tables, QStringList{QStringLiteral("T")});
}

// A database file that cannot be written opens (reads work) and says so; a write fails as such.
void TestEngine::readOnlyFileIsSeen()
{
    {
        Engine engine;
        QVERIFY(createOpen(engine, path()));
        QVERIFY(!engine.isReadOnly());
        QString error;
        QVERIFY(engine.execute(QStringLiteral("CREATE TABLE T (A INTEGER)"), &error));
        QVERIFY(engine.execute(QStringLiteral("INSERT INTO T VALUES (1)"), &error));
    }
    // Placed after the file is made and closed, so there is a file to mount read-only. It skips
    // the test where private mounts are not possible.
    PRIVATE_MOUNTS_OR_SKIP();
    QString why;
    QVERIFY2(PrivateMounts::readOnly(path(), &why), qPrintable(why));
    Engine engine;
    engine.setConnectionString(Texts::connectionString(path()));
    QString error;
    // The results are only collected here and checked after the unmount, because a failing QVERIFY
    // returns at once and would leave the mount in place.
    const bool opened = engine.open(&error);
    const bool readOnly = engine.isReadOnly();
    Engine::Result rows;
    const bool read = engine.query(QStringLiteral("SELECT A FROM T"), {}, &rows, &error);
    QString writeError;
    const bool written = engine.execute(QStringLiteral("INSERT INTO T VALUES (2)"), &writeError);
    const Engine::Failure failure = engine.lastFailure();
    engine.close();
    PrivateMounts::unmount(path());

    QVERIFY2(opened, qPrintable(error));
    QVERIFY(readOnly);
    QVERIFY2(read, qPrintable(error));
    QCOMPARE(rows.rows.size(), 1);
    QVERIFY(!written);
    QCOMPARE(failure, Engine::Failure::ReadOnly);
    // The message SQLite gives for a write to a read-only file.
    QVERIFY2(writeError.contains(QLatin1String("readonly")), qPrintable(writeError));
}

// Another connection holds the write lock: within a short wait the write gives up as busy, and the
// usual wait is back afterwards.
void TestEngine::lockGivesUpWithinTheShortWait()
{
    Engine engine;
    QVERIFY(createOpen(engine, path()));
    QString error;
    QVERIFY(engine.execute(QStringLiteral("CREATE TABLE T (A INTEGER)"), &error));
    Engine other;
    other.setConnectionString(Texts::connectionString(path()));
    QVERIFY2(other.open(&error), qPrintable(error));
    // The other connection takes the write lock and keeps it until the COMMIT below.
    QVERIFY2(other.execute(QStringLiteral("BEGIN EXCLUSIVE"), &error), qPrintable(error));
    QCOMPARE(engine.busyTimeout(), Engine::DefaultBusyTimeoutMs);
    {
        // ShortWait sets a 20 ms busy timeout for its scope and puts the default back when it is
        // destroyed, as the check after the scope shows.
        Engine::ShortWait wait(&engine, 20);
        QCOMPARE(engine.busyTimeout(), 20);
        // With the lock held elsewhere, the insert gives up after the short wait and is classed as
        // Busy.
        QVERIFY(!engine.execute(QStringLiteral("INSERT INTO T VALUES (1)"), &error));
        QCOMPARE(engine.lastFailure(), Engine::Failure::Busy);
        // Reading is not held up by a writer.
        Engine::Result rows;
        QVERIFY2(engine.query(QStringLiteral("SELECT count(*) FROM T"), {}, &rows, &error), qPrintable(error));
    }
    QCOMPARE(engine.busyTimeout(), Engine::DefaultBusyTimeoutMs);
    // Once the lock is released, the same insert succeeds and lastFailure goes back to None.
    QVERIFY(other.execute(QStringLiteral("COMMIT"), &error));
    QVERIFY2(engine.execute(QStringLiteral("INSERT INTO T VALUES (1)"), &error), qPrintable(error));
    QCOMPARE(engine.lastFailure(), Engine::Failure::None);
}

// A full disk ends the transaction inside SQLite; the rollback that follows has nothing to undo and
// must not add a failure of its own ("no transaction is active") to the real one.
void TestEngine::fullDiskRollbackHasNothingLeft()
{
    PRIVATE_MOUNTS_OR_SKIP();
    const QString folder = path(QStringLiteral("klein"));
    QVERIFY(QDir().mkpath(folder));
    QString why;
    // A 256 KiB tmpfs over the folder, so the disk fills quickly.
    QVERIFY2(PrivateMounts::tmpfs(folder, 256 * 1024, &why), qPrintable(why));
    Engine engine;
    bool created = createOpen(engine, folder + QStringLiteral("/Lejtra.mdb"));
    QString error;
    created = created && engine.execute(QStringLiteral("CREATE TABLE T (B BLOB)"), &error);
    bool filled = PrivateMounts::fill(folder, &why);
    const bool begun = engine.begin(&error);
    bool full = false;
    // At most 1000 inserts of 8000 bytes each, about 8 MB against 256 KiB, so a failure has to
    // come. The loop stops at the first failed insert.
    for (int i = 0; i < 1000 && !full; ++i)
        full = !engine.execute(QStringLiteral("INSERT INTO T VALUES (?)"), &error, {QByteArray(8000, char(i))});
    // The error, failure kind and transaction state are saved before the rollback, which could
    // overwrite them.
    const QString cause = error;
    const Engine::Failure failure = engine.lastFailure();
    const bool stillInTransaction = engine.inTransaction();
    QString rollbackError;
    const bool rolledBack = engine.rollback(&rollbackError);
    engine.close();
    PrivateMounts::unmount(folder);

    QVERIFY(created && filled && begun);
    QVERIFY(full);
    QCOMPARE(failure, Engine::Failure::Full);
    QVERIFY2(cause.contains(QLatin1String("full")), qPrintable(cause));
    // SQLite has already ended the transaction. The rollback must still report success, so the
    // full-disk error stays the only failure.
    QVERIFY(!stillInTransaction);
    QVERIFY2(rolledBack, qPrintable(rollbackError));
}

void TestEngine::encryptedForSqlcipherTool()
{
    {
        Engine engine;
        QVERIFY(createOpen(engine, path()));
        QString error;
        QVERIFY(engine.execute(QStringLiteral("CREATE TABLE Csúszók (CsuszoID Counter( 1, 1) , Név VARCHAR(50) , Primary key( CsuszoID) )"), &error));
        QVERIFY(engine.execute(QStringLiteral("CREATE TABLE Indulók (InduloID Counter( 1, 1) , Primary key( InduloID) )"), &error));
        QVERIFY(engine.execute(QStringLiteral("INSERT INTO Csúszók (Név) VALUES ('Kovács Anna')"), &error));
        // Neither the file nor its write-ahead log shows a name.
        for (const QString &file : QStringList{path(), path() + QStringLiteral("-wal")}) {
            QFile f(file);
            // A missing -wal file is skipped; only the files that exist are scanned.
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QByteArray bytes = f.readAll();
            // Table names, a column name, a stored name and SQL text must all be absent from the
            // raw bytes.
            for (const char *word : {"Csúszók", "Indulók", "CsuszoID", "Kovács", "CREATE"})
                QVERIFY2(!bytes.contains(word), word);
        }
    }
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
    // The skip comes after the raw-byte checks, so those checks run even without the tool.
    if (tool.isEmpty())
        QSKIP("the sqlcipher command-line tool is not installed");
    // Sends the script on stdin and closes it so the tool reaches end of input and exits. Output
    // and error output are joined because "not a database" may come on either.
    auto runTool = [&](const QByteArray &script, QByteArray *out) {
        QProcess p;
        p.start(tool, {path()});
        if (!p.waitForStarted())
            return false;
        p.write(script);
        p.closeWriteChannel();
        if (!p.waitForFinished(30000))
            return false;
        *out = p.readAllStandardOutput() + p.readAllStandardError();
        return true;
    };
    QByteArray out;
    // With the key given, the tool lists both tables and the stored name.
    QVERIFY(runTool("PRAGMA key='BorokTavaszDomb';\nSELECT name FROM sqlite_master ORDER BY name;\nSELECT Név FROM Csúszók;\n", &out));
    QVERIFY2(out.contains("Csúszók") && out.contains("Indulók") && out.contains("Kovács Anna"), out.constData());
    // Without the key, the tool must fail and show no table names.
    QVERIFY(runTool("SELECT name FROM sqlite_master;\n", &out));
    QVERIFY2(out.contains("not a database") && !out.contains("Csúszók"), out.constData());
}

void TestEngine::postedRowSurvivesKill()
{
    {
        Engine engine;
        QVERIFY(createOpen(engine, path()));
        QString error;
        QVERIFY(engine.execute(QStringLiteral("CREATE TABLE Csúszás (CsuszasID Counter( 1, 1) , Lejtra VARCHAR(5) , Primary key( CsuszasID) )"), &error));
    }
    // A child posts a run, reports it and then waits to be killed without any chance to close.
    QProcess child;
    // Starts this same program with the flag that main checks for, passing the database path.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--post-and-wait"), path()});
    QVERIFY(child.waitForStarted());
    QByteArray out;
    // readAllStandardOutput returns only new bytes, so they are added to out. Waiting also ends if
    // the child exits early.
    QTRY_VERIFY_WITH_TIMEOUT((out += child.readAllStandardOutput()).contains("posted")
                                 || child.state() != QProcess::Running,
                             30000);
    // Still running means the child did not exit normally and never closed its connection.
    QCOMPARE(child.state(), QProcess::Running);
    child.kill(); // SIGKILL
    QVERIFY(child.waitForFinished());
    // CrashExit confirms the child was killed rather than ending on its own.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    Engine engine;
    engine.setConnectionString(Texts::connectionString(path()));
    QString error;
    // A fresh connection must find the one posted row, even though the child never closed the
    // file.
    QVERIFY2(engine.open(&error), qPrintable(error));
    Engine::Result r;
    QVERIFY(engine.query(QStringLiteral("SELECT Lejtra FROM Csúszás"), {}, &r, &error));
    QCOMPARE(r.rows.size(), 1);
    QCOMPARE(r.rows.first().first().toString(), QStringLiteral("sárga"));
}

// The child of postedRowSurvivesKill: posts one run and waits, holding the connection open.
static int postAndWait(const QString &file)
{
    Engine engine;
    engine.setConnectionString(Texts::connectionString(file));
    QString error;
    // Returns 1 on any failure, so the parent sees the child stop before "posted" and fails at the
    // Running check.
    if (!engine.open(&error) || !engine.execute(QStringLiteral("INSERT INTO Csúszás (Lejtra) VALUES (?)"), &error,
                                                {Texts::SlideYellow}))
        return 1;
    fputs("posted\n", stdout);
    // Stdout is a pipe here and may be buffered, so it is flushed to make sure the parent sees
    // "posted" before it kills the child.
    fflush(stdout);
    return QCoreApplication::exec(); // never returns: the parent kills us
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Exactly the flag and a path selects the child role; any other arguments run the tests, with
    // the arguments passed on to QTest.
    if (argc == 3 && qstrcmp(argv[1], "--post-and-wait") == 0)
        return postAndWait(QString::fromLocal8Bit(argv[2]));
    TestEngine test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_engine.moc"
