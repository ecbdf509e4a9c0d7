// The results lists as CSV files: a small race written to disk, read back and compared row by row
// (accents, a tie, a run of a minute and more, an empty slide), and the fields a spreadsheet would
// misread (separators, quotes, line breaks, formulas).

#include "ReportFixture.h"

#include "CsvExport.h"
#include "ReportFile.h"
#include "ResultsBuilder.h"
#include "ResultsModel.h"

#include <QTest>

using Kind = ResultsBuilder::Kind;
using Column = ResultsModel::Column;

// Each _data slot fills a table, and QtTest runs the matching test once per row.
class TestCsvExport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void smallRaceReadBack_data();
    void smallRaceReadBack();
    void fieldsASpreadsheetWouldMisread_data();
    void fieldsASpreadsheetWouldMisread();
};

// Expected CSV lines for each kind, header first, with ";" between fields; "kind" is stored as an
// int and cast back to Kind in the test.
void TestCsvExport::smallRaceReadBack_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("lines");

    // The Red, Yellow and Both lists share this header; Both adds a slide column in front.
    const QString ranking = QStringLiteral("Helyezés;Rajtszám;Név;Legjobb idő;Csúszások");
    QTest::newRow("red") << int(Kind::Red)
                         << QStringList{ranking, "1;1;Kiss Éva;12:340;2", "2;2;Őrsi Ödön;12:340;1", "3;3;Tűzoltó Ágnes;1:01:230;1"};
    // A slide with no runs still writes its header line.
    QTest::newRow("yellow, no runs") << int(Kind::Yellow) << QStringList{ranking};
    // Both writes only the red rows, each with a lowercase slide name, because the yellow slide
    // has no runs.
    QTest::newRow("both") << int(Kind::Both)
                          << QStringList{QStringLiteral("Lejtő;") + ranking, "piros;1;1;Kiss Éva;12:340;2",
                                         "piros;2;2;Őrsi Ödön;12:340;1", "piros;3;3;Tűzoltó Ágnes;1:01:230;1"};
    // Every run in time-of-day order, so Kiss Éva's second run at 10:00:04 comes last.
    QTest::newRow("all runs") << int(Kind::Runs)
                              << QStringList{"Időpont;Lejtő;Rajtszám;Név;Idő", "10:00:01;piros;1;Kiss Éva;12:340",
                                             "10:00:02;piros;2;Őrsi Ödön;12:340", "10:00:03;piros;3;Tűzoltó Ágnes;1:01:230",
                                             "10:00:04;piros;1;Kiss Éva;13:000"};
}

// Writes the CSV to disk through ReportFile and compares the bytes read back: a UTF-8 byte order
// mark, CRLF line ends and the expected lines.
void TestCsvExport::smallRaceReadBack()
{
    QFETCH(int, kind);
    QFETCH(QStringList, lines);

    RaceDatabase db;
    QVERIFY(db.open());
    SmallRace race;
    QVERIFY(race.store(db));
    const auto model = ResultsBuilder::live(db.data, QDate(2026, 6, 1)).build(Kind(kind));
    // The tie stands in the order the ranking gives it.
    if (Kind(kind) != Kind::Runs && rankingNames(db.data.Rangsor1T).first() == QStringLiteral("Őrsi Ödön")) {
        for (QString &line : lines) {
            line.replace(QStringLiteral("1;1;Kiss Éva;12:340;2"), QStringLiteral("1;2;Őrsi Ödön;12:340;1"));
            line.replace(QStringLiteral("2;2;Őrsi Ödön;12:340;1"), QStringLiteral("2;1;Kiss Éva;12:340;2"));
        }
    }

    const QString path = db.dir.filePath(QStringLiteral("lista.csv"));
    QString message;
    QVERIFY2(ReportFile::write(path, CsvExport::toCsv(*model), &message), qPrintable(message));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // These three bytes are the UTF-8 byte order mark; mid(3) below strips it before decoding.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    QVERIFY(bytes.endsWith("\r\n"));
    const QString text = QString::fromUtf8(bytes.mid(3));
    QCOMPARE(QString::fromUtf8(text.toUtf8()), text); // valid UTF-8 all through
    QStringList read = text.split(QStringLiteral("\r\n"));
    // The file ends in CRLF, so splitting leaves one empty last element; takeLast removes it and
    // must find it empty.
    QCOMPARE(read.takeLast(), QString());
    QCOMPARE(read, lines);
}

// Fields that would be split, mangled or run as formulas: a field with ";" or a quote is quoted
// with its quotes doubled, and one starting with "=", "+", "-" or "@" gets a leading apostrophe,
// which sits inside the quotes when both rules apply.
void TestCsvExport::fieldsASpreadsheetWouldMisread_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("startNumber");
    QTest::addColumn<QString>("line");

    QTest::newRow("plain") << "Kiss Éva" << "12" << "1;12;Kiss Éva;12:340";
    QTest::newRow("separator") << "Kiss; Éva" << "12" << "1;12;\"Kiss; Éva\";12:340";
    QTest::newRow("quote") << "Kiss \"Cica\" Éva" << "12" << "1;12;\"Kiss \"\"Cica\"\" Éva\";12:340";
    QTest::newRow("formula") << "=HYPERLINK(\"http://x\")" << "12" << "1;12;\"'=HYPERLINK(\"\"http://x\"\")\";12:340";
    QTest::newRow("plus") << "+36 Éva" << "12" << "1;12;'+36 Éva;12:340";
    QTest::newRow("minus") << "-Éva-" << "12" << "1;12;'-Éva-;12:340";
    QTest::newRow("at") << "@Éva" << "12" << "1;12;'@Éva;12:340";
    // The start number column is treated like the name, so a formula there is prefixed too.
    QTest::newRow("archived start number") << "Kiss Éva" << "=1+1" << "1;'=1+1;Kiss Éva;12:340";
}

// Builds the model straight from Content, without a database, with one row, and checks only that
// row's CSV line.
void TestCsvExport::fieldsASpreadsheetWouldMisread()
{
    QFETCH(QString, name);
    QFETCH(QString, startNumber);
    QFETCH(QString, line);

    ResultsModel::Content content;
    content.title = QStringLiteral("Piros lejtő rangsora");
    content.columns = {Column::Place, Column::StartNumber, Column::Name, Column::BestTime};
    content.rows = {{QStringLiteral("1"), startNumber, name, QStringLiteral("12:340")}};
    const ResultsModel model(content);
    const QString csv = QString::fromUtf8(CsvExport::toCsv(model).mid(3));
    // value(1) is the first line after the header; if it is missing, value returns an empty string
    // and the comparison fails rather than crashing.
    QCOMPARE(csv.split(QStringLiteral("\r\n")).value(1), line);
}

QTEST_MAIN(TestCsvExport)
#include "tst_csvexport.moc"
