// The results list on paper, read back from the PDF with poppler's tools: every participant in
// order with the right places, the header and the page numbers on every page, long lists paginated
// without a split row, long names kept inside their column, an empty slide that says so, and the
// station's face embedded.

#include "ReportFixture.h"

#include "Clock.h"
#include "ListDocument.h"
#include "ResultsBuilder.h"
#include "ResultsModel.h"
#include "StationFont.h"

#include <QTest>

using Column = ResultsModel::Column;

namespace {

const QDate RaceDay(2026, 6, 1);

// A ranking row as pdftotext -layout prints it: place, start number, name, time[, runs].
const QRegularExpression RankingLine(
    QStringLiteral("^\\s*(\\d+)\\s+(\\d+)\\s+(\\S.*?)\\s{2,}(\\d+(?::\\d\\d)?:\\d{3})(?:\\s+(\\d+))?\\s*$"));

QStringList rankingRows(const QString &page)
{
    QStringList rows;
    for (const QString &line : page.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = RankingLine.match(line);
        if (m.hasMatch())
            rows << QStringList{m.captured(1), m.captured(2), m.captured(3), m.captured(4), m.captured(5)}.join(QLatin1Char('|'));
    }
    return rows;
}

// A long list straight into the model: start numbers 1000 + i, each name between a first word
// V<i> and a last word Z<i>; every seventh name is long enough to wrap, every 50th longer than
// three lines.
ResultsModel longList(int participants)
{
    ResultsModel::Content content;
    content.title = QStringLiteral("Piros lejtő rangsora");
    content.raceName = QStringLiteral("Őszi Kupa");
    content.raceDate = RaceDay;
    content.columns = {Column::Place, Column::StartNumber, Column::Name, Column::BestTime, Column::Runs};
    for (int i = 1; i <= participants; ++i) {
        const QString n = QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
        QString name = QStringLiteral("V") + n + QStringLiteral(" Versenyző");
        if (i % 7 == 0)
            name += QStringLiteral(" Kelemenné Szentgyörgyvölgyi Hajnalka Boglárka Erzsébet Mária");
        if (i % 50 == 0)
            name += QStringLiteral(" Aranyosszéki Borbála Kunigunda Szeraféta Ildikó Tünde Gyöngyvér Ottília Rozália")
                        .repeated(3);
        name += QStringLiteral(" Z") + n;
        content.rows.append({QString::number(i), QString::number(1000 + i), name,
                             QStringLiteral("%1:%2").arg(10 + i / 100).arg(i % 1000, 3, 10, QLatin1Char('0')),
                             QString::number(1 + i % 4)});
    }
    return ResultsModel(content);
}

} // namespace

class TestListDocument : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void everyParticipantInOrderWithPlaces();
    void headerAndPageNumbersOnEveryPage();
    void longListPaginatesWithoutSplitRows();
    void allRunsInTimeOrder();
};

void TestListDocument::initTestCase()
{
    QVERIFY(StationFont::install());
    Clock::setSourceForTests([] { return QDateTime(RaceDay, QTime(18, 0)); });
}

void TestListDocument::cleanupTestCase()
{
    Clock::setSourceForTests({});
}

void TestListDocument::everyParticipantInOrderWithPlaces()
{
    RaceDatabase db;
    QVERIFY(db.open());
    SmallRace race;
    QVERIFY(race.store(db));
    const auto model = ResultsBuilder::live(db.data, RaceDay).build(ResultsBuilder::Kind::Both);
    const PdfFile pdf(ListDocument(*model).toPdf());
    QVERIFY(pdf.isValid());
    const QStringList pages = pdf.pages();
    QCOMPARE(pages.size(), 1);

    // The tie keeps the ranking's order, with consecutive places.
    QStringList expected{QStringLiteral("1|1|Kiss Éva|12:340|2"), QStringLiteral("2|2|Őrsi Ödön|12:340|1"),
                         QStringLiteral("3|3|Tűzoltó Ágnes|1:01:230|1")};
    if (rankingNames(db.data.Rangsor1T).first() == QStringLiteral("Őrsi Ödön"))
        expected = QStringList{QStringLiteral("1|2|Őrsi Ödön|12:340|1"), QStringLiteral("2|1|Kiss Éva|12:340|2"),
                               expected.last()};
    QCOMPARE(rankingRows(pages.first()), expected);

    // The red slide's heading above its rows, the yellow one's with nothing under it.
    const QString text = pages.first();
    const qsizetype red = text.indexOf(QStringLiteral("Piros lejtő\n"));
    const qsizetype yellow = text.indexOf(QStringLiteral("Sárga lejtő\n"));
    QVERIFY(red >= 0 && yellow > red);
    QVERIFY(text.indexOf(QStringLiteral("Kiss Éva")) > red && text.indexOf(QStringLiteral("Kiss Éva")) < yellow);
    QVERIFY(text.mid(yellow).contains(QStringLiteral("Nincs eredmény.")));
    QVERIFY(!text.contains(QStringLiteral("Úszó Űrhajós")));
    // On paper the heading names the slide: no slide column.
    QVERIFY(!text.contains(QStringLiteral("Lejtő ")));

    // The station's face, embedded.
    const QStringList fonts = pdf.fonts();
    QVERIFY(!fonts.isEmpty());
    for (const QString &font : fonts) {
        QVERIFY2(font.contains(QStringLiteral("Tahoma")), qPrintable(font));
        // Embedded, with its Unicode map (so the accents come back as text).
        QVERIFY2(font.contains(QRegularExpression(QStringLiteral("\\byes\\s+(yes|no)\\s+yes\\s+\\d+\\s+\\d+\\s*$"))),
                 qPrintable(font));
    }
}

void TestListDocument::headerAndPageNumbersOnEveryPage()
{
    const ResultsModel model = longList(120);
    const PdfFile pdf(ListDocument(model).toPdf());
    const QStringList pages = pdf.pages(PdfFile::Mode::Raw);
    QVERIFY(pages.size() > 2);
    QCOMPARE(pdf.pageCount(), pages.size());
    QVERIFY(pdf.info(QStringLiteral("Page size")).contains(QStringLiteral("(A4)")));
    QCOMPARE(pdf.info(QStringLiteral("Title")), QStringLiteral("Piros lejtő rangsora – Őszi Kupa"));
    for (int p = 0; p < pages.size(); ++p) {
        const QString &page = pages.at(p);
        QVERIFY2(page.contains(QStringLiteral("Őszi Kupa")), qPrintable(QString::number(p)));
        QVERIFY(page.contains(QStringLiteral("Piros lejtő rangsora")));
        QVERIFY(page.contains(QStringLiteral("2026. június 1.")));
        QVERIFY(page.contains(QStringLiteral("Helyezés Rajtszám Név Legjobb idő Csúszások")));
        QVERIFY2(page.contains(QRegularExpression(QStringLiteral("\\n\\s*%1 / %2\\s*$").arg(p + 1).arg(pages.size()))),
                 qPrintable(page.right(80)));
    }
}

void TestListDocument::longListPaginatesWithoutSplitRows()
{
    const int participants = 500;
    const ResultsModel model = longList(participants);
    const PdfFile pdf(ListDocument(model).toPdf());
    const QList<PdfFile::Word> words = pdf.words();
    QVERIFY(!words.isEmpty());

    QHash<QString, PdfFile::Word> byText;
    QHash<QString, int> seen;
    for (const PdfFile::Word &w : words) {
        byText.insert(w.text, w);
        ++seen[w.text];
    }
    int lastPage = 0;
    double timeColumn = 1e9;
    for (int i = 1; i <= participants; ++i) {
        const QString n = QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
        const QString first = QStringLiteral("V") + n, last = QStringLiteral("Z") + n;
        const QString number = QString::number(1000 + i);
        // A name longer than three lines is cut short with an ellipsis: its last word is not printed.
        const bool elided = i % 50 == 0;
        QCOMPARE(seen.value(last), elided ? 0 : 1);
        for (const QString &marker : {first, number})
            QVERIFY2(seen.value(marker) == 1, qPrintable(marker + QStringLiteral(" printed ") + QString::number(seen.value(marker))));
        const PdfFile::Word start = byText.value(first), num = byText.value(number);
        PdfFile::Word end = byText.value(last);
        if (elided) {
            // The ellipsis ends the row's third line.
            end = {};
            for (const PdfFile::Word &w : words) {
                if (w.page == start.page && w.text.endsWith(QChar(0x2026)) && w.yMin > start.yMin && w.yMin - start.yMin < 40)
                    end = w;
            }
            QVERIFY2(!end.text.isEmpty(), qPrintable(first));
        }
        // The whole row on one page, in the list's order.
        QVERIFY2(start.page == end.page && start.page == num.page, qPrintable(first));
        QVERIFY(start.page >= lastPage);
        lastPage = start.page;
        QVERIFY(end.yMin >= start.yMin);
        // The name never reaches the time column: every word of it ends left of where the times start.
        const QString time = model.text(i - 1, Column::BestTime);
        for (const PdfFile::Word &w : words) {
            if (w.page == start.page && w.text == time && qAbs(w.yMin - start.yMin) < 1)
                timeColumn = std::min(timeColumn, w.xMin);
        }
        QVERIFY2(end.xMax < timeColumn, qPrintable(last));
    }
    QCOMPARE(lastPage + 1, pdf.pageCount());
    QVERIFY(pdf.pageCount() > 10);
    QVERIFY(pdf.pages(PdfFile::Mode::Raw).last().contains(QStringLiteral("%1 / %1").arg(pdf.pageCount())));
}

void TestListDocument::allRunsInTimeOrder()
{
    RaceDatabase db;
    QVERIFY(db.open());
    SmallRace race;
    QVERIFY(race.store(db));
    // A run stored with an earlier time of day comes first however it was stored.
    QVERIFY(db.addRun(race.odon, 2001, Texts::SlideYellow, QDateTime(RaceDay, QTime(9, 30, 5))));
    QVERIFY(db.data.Rangsor2T->requery());
    const auto model = ResultsBuilder::live(db.data, RaceDay).build(ResultsBuilder::Kind::Runs);
    const QStringList pages = PdfFile(ListDocument(*model).toPdf()).pages();
    QCOMPARE(pages.size(), 1);
    QStringList rows;
    const QRegularExpression runLine(
        QStringLiteral("^\\s*(\\d\\d:\\d\\d:\\d\\d)\\s+(piros|sárga)\\s+(\\d+)\\s+(\\S.*?)\\s{2,}(\\d+(?::\\d\\d)?:\\d{3})\\s*$"));
    for (const QString &line : pages.first().split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = runLine.match(line);
        if (m.hasMatch())
            rows << m.capturedTexts().mid(1).join(QLatin1Char('|'));
    }
    QCOMPARE(rows, (QStringList{QStringLiteral("09:30:05|sárga|2|Őrsi Ödön|20:010"),
                                QStringLiteral("10:00:01|piros|1|Kiss Éva|12:340"),
                                QStringLiteral("10:00:02|piros|2|Őrsi Ödön|12:340"),
                                QStringLiteral("10:00:03|piros|3|Tűzoltó Ágnes|1:01:230"),
                                QStringLiteral("10:00:04|piros|1|Kiss Éva|13:000")}));
    QVERIFY(pages.first().contains(QStringLiteral("A nap összes csúszása")));
    QVERIFY(pages.first().contains(QStringLiteral("Aktuális verseny")));
}

QTEST_MAIN(TestListDocument)
#include "tst_listdocument.moc"
