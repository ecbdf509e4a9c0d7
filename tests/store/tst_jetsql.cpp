/*
 * Table-driven checks of JetSql: toSqlite rewrites whole statements (CREATE TABLE, ALTER TABLE
 * ADD, SELECT, DELETE) into their SQLite form, and columnType rewrites a single column's type
 * text. Every row compares the exact output string, so the expected spacing, case and clause order
 * are part of the contract.
 */
#include "JetSql.h"

#include <QTest>

// The Jet statements the station builds and their SQLite form, one to one.
class TestJetSql : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void toSqlite_data();
    void toSqlite();
    void columnType_data();
    void columnType();
};

void TestJetSql::toSqlite_data()
{
    QTest::addColumn<QString>("jet");
    QTest::addColumn<QString>("sqlite");

    // A Counter( 1, 1) column that is also the primary key becomes INTEGER PRIMARY KEY
    // AUTOINCREMENT and the separate Primary key clause is dropped; the blanks before commas and
    // before ')' disappear too.
    QTest::newRow("Csúszók")
        << "CREATE TABLE Csúszók (CsuszoID Counter( 1, 1) , Rajtszám INTEGER , Név VARCHAR(50) , Primary key( CsuszoID) )"
        << "CREATE TABLE Csúszók (CsuszoID INTEGER PRIMARY KEY AUTOINCREMENT, Rajtszám INTEGER, Név TEXT)";
    // DATETIME becomes TEXT, and VARCHAR(n) becomes TEXT whatever n is.
    QTest::newRow("Csúszás")
        << "CREATE TABLE Csúszás (CsuszasID Counter( 1, 1) , Időpont DATETIME , Idő DATETIME , CsuszoID INTEGER , "
           "Lejtra VARCHAR(5) , Primary key( CsuszasID) )"
        << "CREATE TABLE Csúszás (CsuszasID INTEGER PRIMARY KEY AUTOINCREMENT, Időpont TEXT, Idő TEXT, "
           "CsuszoID INTEGER, Lejtra TEXT)";
    QTest::newRow("Verseny")
        << "CREATE TABLE Verseny (VersenyID Counter( 1, 1) , Verseny VARCHAR(255) , Időpont DATETIME , "
           "Megjegyzés MEMO , Primary key( VersenyID) )"
        << "CREATE TABLE Verseny (VersenyID INTEGER PRIMARY KEY AUTOINCREMENT, Verseny TEXT, Időpont TEXT, "
           "Megjegyzés TEXT)";
    QTest::newRow("Settings")
        << "CREATE TABLE Settings (Id Counter( 1, 1) , Ip VARCHAR(20) , InpAddr INTEGER , OutAddr INTEGER , "
           "Primary key( Id) )"
        << "CREATE TABLE Settings (Id INTEGER PRIMARY KEY AUTOINCREMENT, Ip TEXT, InpAddr INTEGER, OutAddr INTEGER)";
    QTest::newRow("Indulók")
        << "CREATE TABLE Indulók (InduloID Counter( 1, 1) , VersenyID INTEGER , Helyezés INTEGER , Név VARCHAR(50) , "
           "Idő DATETIME , Rajtszám VARCHAR(4) , Lejtra VARCHAR(5) , Primary key( InduloID) )"
        << "CREATE TABLE Indulók (InduloID INTEGER PRIMARY KEY AUTOINCREMENT, VersenyID INTEGER, Helyezés INTEGER, "
           "Név TEXT, Idő TEXT, Rajtszám TEXT, Lejtra TEXT)";
    // YESNO becomes INTEGER, FLOAT becomes REAL, and a lowercase not null after a double blank
    // comes out as a single-spaced NOT NULL.
    QTest::newRow("boolean, float, not null")
        << "CREATE TABLE X (Id Counter( 1, 1) , Kész YESNO  not null , Arány FLOAT , Primary key( Id) )"
        << "CREATE TABLE X (Id INTEGER PRIMARY KEY AUTOINCREMENT, Kész INTEGER NOT NULL, Arány REAL)";
    // Only a counter column absorbs the key; any other key column keeps a trailing PRIMARY KEY
    // (Kód) clause.
    QTest::newRow("key that is no counter stays a key")
        << "CREATE TABLE X (Kód VARCHAR(4) , Primary key( Kód) )"
        << "CREATE TABLE X (Kód TEXT, PRIMARY KEY (Kód))";
    // A blank is added between the table name and '(' when the input has none.
    QTest::newRow("no blank before the parenthesis") << "CREATE TABLE T(Id Counter( 1, 1) , Primary key( Id) )"
                                                      << "CREATE TABLE T (Id INTEGER PRIMARY KEY AUTOINCREMENT)";
    // ALTER ... ADD gains the word COLUMN, the type is mapped, and the trailing blank is dropped.
    QTest::newRow("alter text") << "ALTER TABLE Indulók ADD Rajtszám varchar(4) "
                                << "ALTER TABLE Indulók ADD COLUMN Rajtszám TEXT";
    QTest::newRow("alter integer") << "ALTER TABLE Settings ADD InpAddr Integer "
                                   << "ALTER TABLE Settings ADD COLUMN InpAddr INTEGER";
    QTest::newRow("alter datetime") << "ALTER TABLE Csúszás ADD Idő datetime "
                                    << "ALTER TABLE Csúszás ADD COLUMN Idő TEXT";
    QTest::newRow("alter memo") << "ALTER TABLE Verseny ADD Megjegyzés MEMO "
                                << "ALTER TABLE Verseny ADD COLUMN Megjegyzés TEXT";
    // varchar(0), the alter word Provisioning gives an AutoInc field, becomes plain TEXT, so an
    // added id column carries no key.
    QTest::newRow("alter counter id") << "ALTER TABLE Verseny ADD VersenyID varchar(0) "
                                      << "ALTER TABLE Verseny ADD COLUMN VersenyID TEXT";
    // A double-quoted string literal becomes single-quoted, while newlines and lowercase keywords
    // stay as they are.
    QTest::newRow("ranking literal")
        << "select csúszás.csuszoid as csid, \nmin(csúszás.idő) as idő \nfrom csúszás\nwhere csúszás.lejtra=\"sárga\"\n"
           "group by csúszás.csuszoid\norder by min(csúszás.idő)"
        << "select csúszás.csuszoid as csid, \nmin(csúszás.idő) as idő \nfrom csúszás\nwhere csúszás.lejtra='sárga'\n"
           "group by csúszás.csuszoid\norder by min(csúszás.idő)";
    // Single-quoted literals pass unchanged; in a double-quoted one, inner single quotes are
    // doubled and each "" becomes one ", so "a 'b' ""c""" turns into 'a ''b'' "c"'.
    QTest::newRow("quotes inside literals") << "select 'it''s \"x\"', \"a 'b' \"\"c\"\"\""
                                            << "select 'it''s \"x\"', 'a ''b'' \"c\"'";
    // Bracketed names and ? placeholders pass through untouched.
    QTest::newRow("brackets untouched") << "SELECT [Név] FROM [Csúszók] WHERE [Név] = ?"
                                        << "SELECT [Név] FROM [Csúszók] WHERE [Név] = ?";
    // A statement of a kind with no rewrite comes back as it went in.
    QTest::newRow("delete passes") << "Delete From Csúszók" << "Delete From Csúszók";
}

void TestJetSql::toSqlite()
{
    QFETCH(QString, jet);
    QFETCH(QString, sqlite);
    QCOMPARE(JetSql::toSqlite(jet), sqlite);
}

void TestJetSql::columnType_data()
{
    QTest::addColumn<QString>("jet");
    QTest::addColumn<QString>("sqlite");
    // Input carries blanks on both sides, as Provisioning's type words do; the result is trimmed.
    QTest::newRow("counter") << " Counter( 1, 1) " << "INTEGER PRIMARY KEY AUTOINCREMENT";
    QTest::newRow("varchar keeps any length") << " VARCHAR(4) " << "TEXT";
    QTest::newRow("lower varchar") << " varchar(50) " << "TEXT";
    QTest::newRow("integer") << " Integer " << "INTEGER";
    QTest::newRow("yesno") << " YESNO " << "INTEGER";
    QTest::newRow("float") << " Float " << "REAL";
    QTest::newRow("datetime") << " datetime " << "TEXT";
    QTest::newRow("memo") << " MEMO " << "TEXT";
    // A lowercase not null after a double blank is normalized to a single blank and uppercase.
    QTest::newRow("not null") << " INTEGER  not null " << "INTEGER NOT NULL";
    // An unknown type word is only trimmed, not mapped.
    QTest::newRow("unknown passes") << " BLOB " << "BLOB";
}

void TestJetSql::columnType()
{
    QFETCH(QString, jet);
    QFETCH(QString, sqlite);
    QCOMPARE(JetSql::columnType(jet), sqlite);
}

QTEST_GUILESS_MAIN(TestJetSql)
#include "tst_jetsql.moc"
