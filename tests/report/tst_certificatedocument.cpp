// Certificates of an archived race, read back from the PDF: one A4 landscape page per participant
// placed first to third on each slide, each with the name, the place, the slide, the time, the
// race's name and its date.

#include "ReportFixture.h"

#include "Archiver.h"
#include "CertificateDocument.h"
#include "ResultsBuilder.h"
#include "ResultsModel.h"
#include "StationFont.h"

#include <QTest>

using Kind = ResultsBuilder::Kind;

// Each private slot runs as one test in declaration order, after initTestCase.
class TestCertificateDocument : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The font must be installed before any PDF is rendered; a failed QVERIFY in initTestCase
    // makes QtTest skip every other slot.
    void initTestCase() { QVERIFY(StationFont::install()); }
    void onePagePerPlacedParticipant();
    void nobodyPlaced();
};

// Goes from database to paper: five participants are stored, the race is archived, the archived
// race is read back through ResultsBuilder as a two-slide model, and the certificate PDF is
// checked for its page count, page size, title and each page's lines in order.
void TestCertificateDocument::onePagePerPlacedParticipant()
{
    RaceDatabase db;
    QVERIFY(db.open());
    // Five on the red slide (two of them after the third place), two on the yellow one.
    const QStringList names{QStringLiteral("Kiss Éva"), QStringLiteral("Őrsi Ödön"), QStringLiteral("Tűzoltó Ágnes"),
                            QStringLiteral("Úszó Űrhajós"), QStringLiteral("Nagy Péter")};
    QList<int> ids;
    // Participant i gets start number i + 1 and a red run of 1000 + 100 * i, so red places follow
    // list order: 1000 prints as "10:000", 1200 as "12:000".
    for (int i = 0; i < names.size(); ++i) {
        ids << db.addParticipant(i + 1, names.at(i));
        // A zero id from addParticipant fails the test here, before a run is attached to it.
        QVERIFY(ids.last());
        QVERIFY(db.addRun(ids.last(), 1000 + 100 * i, Texts::SlideRed));
    }
    // On yellow, 1999 beats 6543, so the last name is first there; 6543 prints as "1:05:430" and
    // 1999 as "19:990".
    QVERIFY(db.addRun(ids.at(3), 6543, Texts::SlideYellow));
    QVERIFY(db.addRun(ids.at(4), 1999, Texts::SlideYellow));
    Archiver archiver(&db.data, nullptr);
    QString error;
    QVERIFY2(archiver.archive(QStringLiteral("Téli Csúszkakupa"), QString(), &error), qPrintable(error));
    ResultsBuilder builder;
    QVERIFY2(ResultsBuilder::archived(db.data, &builder, &error), qPrintable(error));
    // Kind::Both gives the red places and then the yellow ones, which is the order the expected
    // pages follow.
    const auto both = builder.build(Kind::Both);

    const CertificateDocument certificates(*both);
    const PdfFile pdf(certificates.toPdf());
    // Three red certificates plus two yellow; red places 4 and 5 get no page.
    QCOMPARE(pdf.pageCount(), 5);
    const QString size = pdf.info(QStringLiteral("Page size"));
    // Landscape: wider than high.
    QVERIFY2(size.contains(QRegularExpression(QStringLiteral("^84[12](\\.\\d+)? x 595(\\.\\d+)? pts \\(A4\\)"))), qPrintable(size));
    QCOMPARE(pdf.info(QStringLiteral("Title")), QStringLiteral("Oklevelek (1–3. helyezettek) – Téli Csúszkakupa"));

    // One entry per page, indexed by page number, so the table's order is the PDF's page order.
    const struct
    {
        QString name;
        int place;
        QString slide;
        QString time;
    } expected[] = {{names.at(0), 1, QStringLiteral("Piros lejtő"), QStringLiteral("10:000")},
                    {names.at(1), 2, QStringLiteral("Piros lejtő"), QStringLiteral("11:000")},
                    {names.at(2), 3, QStringLiteral("Piros lejtő"), QStringLiteral("12:000")},
                    {names.at(4), 1, QStringLiteral("Sárga lejtő"), QStringLiteral("19:990")},
                    {names.at(3), 2, QStringLiteral("Sárga lejtő"), QStringLiteral("1:05:430")}};
    const QStringList pages = pdf.pages(PdfFile::Mode::Raw);
    QCOMPARE(pages.size(), 5);
    // The date printed is taken from the current race record's "Időpont" field; a date of 1 June
    // 2026 prints as "2026. június 1.".
    const QDate raceDay = db.data.VersenyT->value(QStringLiteral("Időpont")).toDateTime().date();
    const QString date = QLocale(QLocale::Hungarian).toString(raceDay, QStringLiteral("yyyy. MMMM d."));
    for (int p = 0; p < pages.size(); ++p) {
        // Empty lines are dropped, so each page must hold exactly these seven non-empty lines in
        // this order.
        const QStringList lines = pages.at(p).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines, (QStringList{QStringLiteral("OKLEVÉL"), QStringLiteral("Téli Csúszkakupa"), expected[p].name,
                                     QStringLiteral("%1. helyezés").arg(expected[p].place), expected[p].slide,
                                     QStringLiteral("Idő: ") + expected[p].time, date}));
    }
}

// With no rows there is nothing to certify, yet the PDF still has one page carrying the no-results
// text rather than no pages at all.
void TestCertificateDocument::nobodyPlaced()
{
    // Only a name and columns are set, with no rows and no database.
    ResultsModel::Content content;
    content.raceName = QStringLiteral("Üres verseny");
    content.columns = {ResultsModel::Column::Place, ResultsModel::Column::Name, ResultsModel::Column::BestTime};
    const ResultsModel model(content);
    const CertificateDocument certificates(model);
    QVERIFY(certificates.placedRows().isEmpty());
    const PdfFile pdf(certificates.toPdf());
    QCOMPARE(pdf.pageCount(), 1);
    QVERIFY(pdf.pages(PdfFile::Mode::Raw).first().contains(QStringLiteral("Nincs eredmény.")));
}

QTEST_MAIN(TestCertificateDocument)
#include "tst_certificatedocument.moc"
