/*
 * Tests Provisioning through StationData's OpenTable, which must create missing tables or add
 * missing columns before opening a data set. init gives each test a new database file in a
 * temporary directory, created and opened through the connection, and routes the error log's
 * shower into m_shown. A QSignalSpy on Engine::statementExecuted records the statements
 * provisioning runs, in order. Some tests first build an older or odd schema with exec, before the
 * spy exists, so those statements are not counted. Results are then checked through the data sets,
 * the column listing and sqlite_master.
 */
#include "AppPaths.h"
#include "JetSql.h"
#include "Provisioning.h"
#include "StationData.h"
#include "Texts.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Table provisioning: new tables from the field definitions, missing columns added, extra columns
// and other-case names left alone, and every failure reported with its own text.
class TestProvisioning : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void newDatabaseGetsEveryTable();
    void missingColumnsAdded();
    void tableInOtherCaseIsFound();
    void extraColumnSurvives();
    void lookupsMakeNoColumns();
    void typeWords_data();
    void typeWords();
    void failures_data();
    void failures();
    void listingFailureGoesToCaller();

private:
    // Column names in stored order; empty when the table is missing or the listing fails, in which
    // case the error text is dropped.
    QStringList columnsOf(const QString &table);
    // Runs one statement and fails the test with the engine's error; a failed QVERIFY2 returns
    // only from this helper, so the calling test carries on.
    void exec(const QString &sql, const QVariantList &values = {});

    QTemporaryDir *m_dir = nullptr;
    StationData *m_data = nullptr;
    QStringList m_shown;
};

void TestProvisioning::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    // Points app paths, and so the Errors.txt read in failures, at the temporary directory.
    AppPaths::overrideForTests(m_dir->path());
    m_data = new StationData;
    m_shown.clear();
    m_data->errorLog.setShower([this](const QString &text) { m_shown << text; });
    // The database file lives in the temporary directory; both createDatabase and open must
    // succeed before a test body runs.
    m_data->Connection->setConnectionString(Texts::connectionString(m_dir->filePath(QStringLiteral("Lejtra.mdb"))));
    QString error;
    QVERIFY2(m_data->Connection->createDatabase(&error), qPrintable(error));
    QVERIFY2(m_data->Connection->open(&error), qPrintable(error));
}

void TestProvisioning::cleanup()
{
    // StationData goes first, before the folder holding its database is removed.
    delete m_data;
    m_data = nullptr;
    delete m_dir;
    m_dir = nullptr;
}

QStringList TestProvisioning::columnsOf(const QString &table)
{
    QStringList columns;
    QString error;
    m_data->Connection->columnNames(table, &columns, &error); // a missing table has none
    return columns;
}

void TestProvisioning::exec(const QString &sql, const QVariantList &values)
{
    QString error;
    QVERIFY2(m_data->Connection->execute(sql, &error, values), qPrintable(error));
}

void TestProvisioning::newDatabaseGetsEveryTable()
{
    // Attached before any OpenTable, so every provisioning statement is counted.
    QSignalSpy statements(m_data->Connection, &Engine::statementExecuted);
    for (TableDataSet *table : m_data->tables()) {
        QString error;
        QVERIFY2(m_data->OpenTable(table, &error), qPrintable(error));
        QVERIFY(table->isActive());
        QVERIFY(table->isEmpty());
    }
    // The exact CREATE statements in tables() order, with columns in field order and the key
    // clause last.
    const QStringList expected = {
        QStringLiteral("CREATE TABLE Csúszók (CsuszoID Counter( 1, 1) , Rajtszám INTEGER , Név VARCHAR(50) , Primary key( CsuszoID) )"),
        QStringLiteral("CREATE TABLE Csúszás (CsuszasID Counter( 1, 1) , Időpont DATETIME , Idő DATETIME , CsuszoID INTEGER , Lejtra VARCHAR(5) , Primary key( CsuszasID) )"),
        QStringLiteral("CREATE TABLE Verseny (VersenyID Counter( 1, 1) , Verseny VARCHAR(255) , Időpont DATETIME , Megjegyzés MEMO , Primary key( VersenyID) )"),
        QStringLiteral("CREATE TABLE Settings (Id Counter( 1, 1) , Ip VARCHAR(20) , InpAddr INTEGER , OutAddr INTEGER , MinIdő1 INTEGER , MinIdő2 INTEGER , Primary key( Id) )"),
        QStringLiteral("CREATE TABLE Indulók (InduloID Counter( 1, 1) , VersenyID INTEGER , Helyezés INTEGER , Név VARCHAR(50) , Idő DATETIME , Rajtszám VARCHAR(4) , Lejtra VARCHAR(5) , Primary key( InduloID) )"),
        QStringLiteral("CREATE TABLE Javítások (JavitasID Counter( 1, 1) , Időpont DATETIME , Művelet VARCHAR(20) , CsuszasID INTEGER , CsúszásIdőpont DATETIME , Lejtra VARCHAR(5) , Idő DATETIME , RégiCsuszoID INTEGER , ÚjCsuszoID INTEGER , Indok VARCHAR(255) , Hivatkozás INTEGER , VersenyID INTEGER , Primary key( JavitasID) )"),
    };
    // One statement per table: a table that has just been created needs no ALTER.
    QCOMPARE(statements.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(statements.at(i).at(0).toString(), expected.at(i));
    // Success shows nothing to the operator.
    QVERIFY(m_shown.isEmpty());

    // What the database holds is the one-to-one translation of each statement.
    Engine::Result r;
    QString error;
    // sqlite_master keeps each table's CREATE text; ordering by rowid gives creation order, which
    // must match the JetSql translation of each expected statement.
    QVERIFY(m_data->Connection->query(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite%' ORDER BY rowid"),
                                      {}, &r, &error));
    QCOMPARE(r.rows.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(r.rows.at(i).at(0).toString(), JetSql::toSqlite(expected.at(i)));

    // A second start finds everything in place and runs nothing.
    statements.clear();
    for (TableDataSet *table : m_data->tables()) {
        // Each data set is closed so OpenTable has to open it again.
        table->close();
        QString e;
        QVERIFY(m_data->OpenTable(table, &e));
        QVERIFY(table->isActive());
    }
    QCOMPARE(statements.size(), 0);
}

void TestProvisioning::missingColumnsAdded()
{
    // An older layout without Rajtszám and Lejtra, plus one row, to show that adding columns keeps
    // existing data.
    exec(QStringLiteral("CREATE TABLE Indulók (InduloID Counter( 1, 1) , VersenyID INTEGER , Helyezés INTEGER , Név VARCHAR(50) , Idő DATETIME , Primary key( InduloID) )"));
    exec(QStringLiteral("INSERT INTO Indulók (VersenyID, Helyezés, Név) VALUES (1, 1, 'Kiss Péter')"));
    QSignalSpy statements(m_data->Connection, &Engine::statementExecuted);
    QString error;
    QVERIFY(m_data->OpenTable(m_data->IndulokT, &error));
    // One ALTER per missing column, in field order, each using the lowercase alter type word.
    QCOMPARE(statements.size(), 2);
    QCOMPARE(statements.at(0).at(0).toString(), QStringLiteral("ALTER TABLE Indulók ADD Rajtszám varchar(4) "));
    QCOMPARE(statements.at(1).at(0).toString(), QStringLiteral("ALTER TABLE Indulók ADD Lejtra varchar(5) "));
    QVERIFY(m_shown.isEmpty());
    // The five original columns stay first and the added ones follow them.
    QCOMPARE(columnsOf(QStringLiteral("Indulók")).mid(5), (QStringList{QStringLiteral("Rajtszám"), QStringLiteral("Lejtra")}));
    QCOMPARE(m_data->IndulokT->recordCount(), 1);
    QCOMPARE(m_data->IndulokT->value(QStringLiteral("Név")).toString(), QStringLiteral("Kiss Péter"));
    // Added columns read as null on rows that already existed.
    QVERIFY(m_data->IndulokT->value(QStringLiteral("Rajtszám")).isNull());
    QVERIFY(m_data->IndulokT->value(QStringLiteral("Lejtra")).isNull());
}

void TestProvisioning::tableInOtherCaseIsFound()
{
    // Table and column names all in another case; the lookup must match them without regard to
    // case.
    exec(QStringLiteral("CREATE TABLE SETTINGS (ID Counter( 1, 1) , IP VARCHAR(20) , inpaddr INTEGER , OUTADDR INTEGER , Primary key( ID) )"));
    exec(QStringLiteral("INSERT INTO SETTINGS (IP, inpaddr, OUTADDR) VALUES ('192.168.0.10', 100, 200)"));
    QSignalSpy statements(m_data->Connection, &Engine::statementExecuted);
    QString error;
    QVERIFY(m_data->OpenTable(m_data->SettingsT, &error));
    // Found under its other spelling: not created again, only the columns of later stations added.
    QCOMPARE(statements.size(), 2);
    // Only the two truly missing columns are added; the columns spelt in another case count as
    // present.
    QCOMPARE(statements.at(0).at(0).toString(), QStringLiteral("ALTER TABLE Settings ADD MinIdő1 Integer "));
    QCOMPARE(statements.at(1).at(0).toString(), QStringLiteral("ALTER TABLE Settings ADD MinIdő2 Integer "));
    QVERIFY(m_shown.isEmpty());
    // The data set reads values under the defined field names despite the stored case.
    QCOMPARE(m_data->SettingsT->value(QStringLiteral("Ip")).toString(), QStringLiteral("192.168.0.10"));
    QCOMPARE(m_data->SettingsT->value(QStringLiteral("OutAddr")).toInt(), 200);
    // An existing PLC setting gains an empty minimum: no check until the operator sets one.
    QVERIFY(m_data->SettingsT->value(QStringLiteral("MinIdő1")).isNull());
    QVERIFY(m_data->SettingsT->value(QStringLiteral("MinIdő2")).isNull());
}

void TestProvisioning::extraColumnSurvives()
{
    // Klub is not among the defined fields of Csúszók.
    exec(QStringLiteral("CREATE TABLE Csúszók (CsuszoID Counter( 1, 1) , Rajtszám INTEGER , Név VARCHAR(50) , Klub VARCHAR(30) , Primary key( CsuszoID) )"));
    exec(QStringLiteral("INSERT INTO Csúszók (Rajtszám, Név, Klub) VALUES (7, 'Nagy Éva', 'Delfin')"));
    QSignalSpy statements(m_data->Connection, &Engine::statementExecuted);
    QString error;
    QVERIFY(m_data->OpenTable(m_data->CsuszokT, &error));
    // The extra column triggers no statement, so it is neither dropped nor changed.
    QCOMPARE(statements.size(), 0);
    // fieldIndex returns -1: the data set does not expose the column.
    QCOMPARE(m_data->CsuszokT->fieldIndex(QStringLiteral("Klub")), -1);
    // Editing through the data set leaves the extra column's value alone.
    QVERIFY(m_data->CsuszokT->edit());
    QVERIFY(m_data->CsuszokT->setValue(QStringLiteral("Név"), QStringLiteral("Nagy Évi")));
    QVERIFY2(m_data->CsuszokT->post(), qPrintable(m_data->CsuszokT->lastError()));
    Engine::Result r;
    QVERIFY(m_data->Connection->query(QStringLiteral("SELECT Név, Klub FROM Csúszók"), {}, &r, &error));
    // post wrote only Név, so Klub keeps its stored value.
    QCOMPARE(r.rows.value(0), (QVariantList{QStringLiteral("Nagy Évi"), QStringLiteral("Delfin")}));
}

void TestProvisioning::lookupsMakeNoColumns()
{
    QString error;
    QVERIFY(m_data->OpenTable(m_data->CsuszasT, &error));
    // A newly created Csúszás holds only these five columns, none for fields beyond them.
    QCOMPARE(columnsOf(QStringLiteral("Csúszás")),
             (QStringList{QStringLiteral("CsuszasID"), QStringLiteral("Időpont"), QStringLiteral("Idő"),
                          QStringLiteral("CsuszoID"), QStringLiteral("Lejtra")}));
    // ... and an existing table never gets them added either.
    m_data->CsuszasT->close();
    QSignalSpy statements(m_data->Connection, &Engine::statementExecuted);
    QVERIFY(m_data->OpenTable(m_data->CsuszasT, &error));
    QCOMPARE(statements.size(), 0);
}

void TestProvisioning::typeWords_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("autoGenerate");
    QTest::addColumn<QString>("create");
    QTest::addColumn<QString>("alter");
    // The create word is uppercase with its length; the alter word uses lowercase varchar.
    QTest::newRow("text") << int(FieldType::Text) << 50 << false << " VARCHAR(50) " << " varchar(50) ";
    QTest::newRow("auto-generated integer") << int(FieldType::Integer) << 0 << true << " Counter( 1, 1) " << " Integer ";
    QTest::newRow("integer") << int(FieldType::Integer) << 0 << false << " INTEGER " << " Integer ";
    // An AutoInc field added by ALTER gets varchar(0), which JetSql turns into TEXT.
    QTest::newRow("auto-increment") << int(FieldType::AutoInc) << 0 << false << " Counter( 1, 1) " << " varchar(0) ";
    QTest::newRow("boolean") << int(FieldType::Boolean) << 0 << false << " YESNO " << " YESNO ";
    QTest::newRow("float") << int(FieldType::Float) << 0 << false << " FLOAT " << " Float ";
    QTest::newRow("date-time") << int(FieldType::DateTime) << 0 << false << " DATETIME " << " datetime ";
    QTest::newRow("memo") << int(FieldType::Memo) << 0 << false << " MEMO " << " MEMO ";
}

void TestProvisioning::typeWords()
{
    QFETCH(int, type);
    QFETCH(int, size);
    QFETCH(bool, autoGenerate);
    QFETCH(QString, create);
    QFETCH(QString, alter);
    // Built from name, type and size, with autoGenerate set afterwards, since each row varies it.
    Field field = Field::data(QStringLiteral("X"), FieldType(type), size);
    field.autoGenerate = autoGenerate;
    QCOMPARE(Provisioning::createTypeWord(field), create);
    QCOMPARE(Provisioning::alterTypeWord(field), alter);
}

void TestProvisioning::failures_data()
{
    QTest::addColumn<bool>("tableExists");
    QTest::addColumn<QStringList>("expectedPrefixes");
    QTest::addColumn<bool>("goodColumnAdded");
    // "Select" cannot be a column name, so its statement fails; Jo is fine and is still tried.
    QTest::newRow("create fails, then opening fails")
        << false
        << QStringList{QStringLiteral("Hiba!\rCREATE TABLE Rossz (Id Counter( 1, 1) , Select VARCHAR(10) , Jo INTEGER , Primary key( Id) )\r\r"),
                       QStringLiteral("Nem sikerült megnyitni egy új táblát.\rRosszT\r\r")}
        << false;
    // On an existing table each missing column gets its own ALTER; the bad one fails and the next,
    // Jo, is still added.
    QTest::newRow("one alter fails, the next is tried, opening fails")
        << true
        << QStringList{QStringLiteral("Hiba> ALTER TABLE Rossz ADD Select varchar(10) \r"),
                       QStringLiteral("Nem sikerült megnyitni a táblát.\rRosszT\r\r")}
        << true;
}

void TestProvisioning::failures()
{
    QFETCH(bool, tableExists);
    QFETCH(QStringList, expectedPrefixes);
    QFETCH(bool, goodColumnAdded);
    if (tableExists)
        exec(QStringLiteral("CREATE TABLE Rossz (Id Counter( 1, 1) , Primary key( Id) )"));
    // A data set made only for this test, named RosszT, over the table Rossz.
    TableDataSet bad(QStringLiteral("RosszT"), QStringLiteral("Rossz"), m_data->Connection);
    bad.setFields({Field::data(QStringLiteral("Id"), FieldType::AutoInc), Field::data(QStringLiteral("Select"), FieldType::Text, 10),
                   Field::data(QStringLiteral("Jo"), FieldType::Integer)});
    QString error;
    QVERIFY(Provisioning::OpenTable(&bad, m_data->errorLog, &error)); // handled inside: nothing for the caller
    QVERIFY(!bad.isActive());
    // Exactly one shown report per failure, in order.
    QCOMPARE(m_shown.size(), expectedPrefixes.size());
    for (int i = 0; i < expectedPrefixes.size(); ++i) {
        QVERIFY2(m_shown.at(i).startsWith(expectedPrefixes.at(i)), qPrintable(m_shown.at(i)));
        // Each shown text goes on past its prefix with the engine's message.
        QVERIFY2(m_shown.at(i).size() > expectedPrefixes.at(i).size(), "the failure's message follows");
    }
    QCOMPARE(columnsOf(QStringLiteral("Rossz")).contains(QStringLiteral("Jo")), goodColumnAdded);
    // Every report is in the log too, carriage returns and all.
    QFile log(m_dir->filePath(QStringLiteral("Errors.txt")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    // std::as_const keeps the range-for from detaching the Qt list; each shown text must appear in
    // the log followed by CRLF.
    for (const QString &shown : std::as_const(m_shown))
        QVERIFY(logged.contains(shown + QStringLiteral("\r\n")));
}

void TestProvisioning::listingFailureGoesToCaller()
{
    // A closed connection makes the column listing fail before any statement runs.
    m_data->Connection->close();
    QSignalSpy statements(m_data->Connection, &Engine::statementExecuted);
    QString error;
    // A listing failure is returned to the caller with the error text filled in, and nothing is
    // shown.
    QVERIFY(!m_data->OpenTable(m_data->CsuszokT, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(statements.size(), 0);
    QVERIFY(m_shown.isEmpty()); // the caller logs its own line
    QVERIFY(!m_data->CsuszokT->isActive());
}

QTEST_GUILESS_MAIN(TestProvisioning)
#include "tst_provisioning.moc"
