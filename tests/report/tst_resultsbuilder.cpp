// The results lists as built from the station's data: the live race from the rankings and runs as
// they stand, an archived race from Verseny and Indulók with its archived places, and the model
// every renderer reads.

#include "ReportFixture.h"

#include "Archiver.h"
#include "ReportTexts.h"
#include "ResultsBuilder.h"
#include "ResultsModel.h"

#include <QAbstractItemModelTester>
#include <QTest>

using Kind = ResultsBuilder::Kind;
using Column = ResultsModel::Column;

namespace {

// Passed to the live builder and expected back as the model's race date.
const QDate RaceDay(2026, 6, 1);

// Every row of a model as "a|b|c", with its section's title in front when it has one.
QStringList rows(const ResultsModel &model)
{
    QStringList lines;
    // Cells are read through index().data(), the display text any view would show; for Both the
    // first cell is the slide's name.
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model.columnCount(); ++c)
            cells << model.index(r, c).data().toString();
        lines << cells.join(QLatin1Char('|'));
    }
    return lines;
}

// Horizontal header texts, one per column, in column order.
QStringList headers(const ResultsModel &model)
{
    QStringList titles;
    for (int c = 0; c < model.columnCount(); ++c)
        titles << model.headerData(c, Qt::Horizontal).toString();
    return titles;
}

} // namespace

// Uses the shared fixture's database, SmallRace and rankingNames.
class TestResultsBuilder : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void liveLists_data();
    void liveLists();
    void liveListIsASnapshot();
    void archivedRaceKeepsItsPlaces();
    void archivedRaceIsTheSelectedOne();
    void noArchivedRaceSelected();
};

// One row per list kind: its title, column headers, section titles (an empty title when the list
// has a single untitled section) and the expected rows.
void TestResultsBuilder::liveLists_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QStringList>("sections");
    QTest::addColumn<QStringList>("rows");

    const QStringList ranking{"Helyezés", "Rajtszám", "Név", "Legjobb idő", "Csúszások"};
    const QStringList red{"1|1|Kiss Éva|12:340|2", "2|2|Őrsi Ödön|12:340|1", "3|3|Tűzoltó Ágnes|1:01:230|1"};
    QTest::newRow("red") << int(Kind::Red) << "Piros lejtő rangsora" << ranking << QStringList{QString()} << red;
    // An empty slide still has its one untitled section, with no rows.
    QTest::newRow("yellow, empty") << int(Kind::Yellow) << "Sárga lejtő rangsora" << ranking << QStringList{QString()}
                                   << QStringList();
    // Both repeats the red rows with a slide cell in front; the empty yellow section adds none.
    QStringList both;
    for (const QString &row : red)
        both << QStringLiteral("piros|") + row;
    QTest::newRow("both") << int(Kind::Both) << "Mindkét lejtő rangsora" << (QStringList{"Lejtő"} + ranking)
                          << QStringList{"Piros lejtő", "Sárga lejtő"} << both;
    QTest::newRow("runs") << int(Kind::Runs) << "A nap összes csúszása"
                          << QStringList{"Időpont", "Lejtő", "Rajtszám", "Név", "Idő"} << QStringList{QString()}
                          << QStringList{"10:00:01|piros|1|Kiss Éva|12:340", "10:00:02|piros|2|Őrsi Ödön|12:340",
                                         "10:00:03|piros|3|Tűzoltó Ágnes|1:01:230", "10:00:04|piros|1|Kiss Éva|13:000"};
}

// Builds each live list from SmallRace and checks the model as a whole: the kinds offered, model
// consistency, race name and date, title, headers, sections, rows, and how the first header is
// aligned.
void TestResultsBuilder::liveLists()
{
    QFETCH(int, kind);
    QFETCH(QString, title);
    QFETCH(QStringList, headers);
    QFETCH(QStringList, sections);
    QFETCH(QStringList, rows);

    RaceDatabase db;
    QVERIFY(db.open());
    SmallRace race;
    QVERIFY(race.store(db));
    const ResultsBuilder builder = ResultsBuilder::live(db.data, RaceDay);
    // A live race offers all four lists, in this order.
    QCOMPARE(builder.kinds(), (QList<Kind>{Kind::Red, Kind::Yellow, Kind::Both, Kind::Runs}));
    const auto model = builder.build(Kind(kind));
    // The tester checks the model's structure while it lives and reports any inconsistency as a
    // QtTest failure.
    QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);

    QCOMPARE(model->raceName(), QStringLiteral("Aktuális verseny"));
    QCOMPARE(model->raceDate(), RaceDay);
    QCOMPARE(model->title(), title);
    QCOMPARE(::headers(*model), headers);
    QStringList sectionTitles;
    for (const ResultsModel::Section &s : model->sections())
        sectionTitles << s.title;
    QCOMPARE(sectionTitles, sections);
    // The tie keeps the ranking's order (whichever the database gave), with consecutive places.
    if (Kind(kind) != Kind::Runs && rankingNames(db.data.Rangsor1T).first() == QStringLiteral("Őrsi Ödön")) {
        for (QString &row : rows) {
            row.replace(QStringLiteral("1|1|Kiss Éva|12:340|2"), QStringLiteral("1|2|Őrsi Ödön|12:340|1"));
            row.replace(QStringLiteral("2|2|Őrsi Ödön|12:340|1"), QStringLiteral("2|1|Kiss Éva|12:340|2"));
        }
    }
    QCOMPARE(::rows(*model), rows);
    // In Both, column 0 holds the slide, and the yellow section counts zero rows.
    if (Kind(kind) == Kind::Both) {
        QCOMPARE(model->sectionColumn(), 0);
        QCOMPARE(model->sections().at(1).count, 0);
    }
    // The mask drops the vertical bits: the first column is right-aligned (place or time of day)
    // except in Both, where it holds the slide's name and is left-aligned.
    QCOMPARE(model->headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask,
             Kind(kind) == Kind::Both ? int(Qt::AlignLeft) : int(Qt::AlignRight));
}

// live() reads the data when it is called; build() only shapes what was read.
void TestResultsBuilder::liveListIsASnapshot()
{
    RaceDatabase db;
    QVERIFY(db.open());
    SmallRace race;
    QVERIFY(race.store(db));
    const ResultsBuilder builder = ResultsBuilder::live(db.data, RaceDay);
    // A run stored and ranked after "Lista" was pressed is not in what was read.
    QVERIFY(db.addRun(race.nobody, 1000, Texts::SlideRed));
    // The requery makes the database's ranking contain the new run, so a missing row can only come
    // from the builder's earlier reading.
    QVERIFY(db.data.Rangsor1T->requery());
    const auto model = builder.build(Kind::Red);
    QCOMPARE(model->rowCount(), 3);
    QVERIFY(!rows(*model).join(QString()).contains(QStringLiteral("Úszó Űrhajós")));
    // A list built now shows it first.
    const auto now = ResultsBuilder::live(db.data, RaceDay).build(Kind::Red);
    QCOMPARE(now->text(0, Column::Name), QStringLiteral("Úszó Űrhajós"));
    QCOMPARE(now->text(0, Column::BestTime), QStringLiteral("10:000"));
}

// Archives a race with a red tie and one yellow run, then checks that the archived lists keep the
// ranking's places and drop the runs.
void TestResultsBuilder::archivedRaceKeepsItsPlaces()
{
    RaceDatabase db;
    QVERIFY(db.open());
    SmallRace race;
    QVERIFY(race.store(db));
    QVERIFY(db.addRun(race.nobody, 1500, Texts::SlideYellow, QDateTime(RaceDay, QTime(11, 0))));
    // Read before archiving: the tie's order in the ranking is what the archived places must
    // repeat.
    const QStringList red = rankingNames(db.data.Rangsor1T);
    Archiver archiver(&db.data, nullptr);
    QString error;
    QVERIFY2(archiver.archive(QStringLiteral("Nyári Kupa"), QString(), &error), qPrintable(error));

    ResultsBuilder builder;
    QVERIFY2(ResultsBuilder::archived(db.data, &builder, &error), qPrintable(error));
    QVERIFY(!builder.isLive());
    QCOMPARE(builder.raceName(), QStringLiteral("Nyári Kupa"));
    QCOMPARE(builder.raceDate(), RaceDay);
    // An archived race keeps no runs: no runs column, no list of runs.
    QCOMPARE(builder.kinds(), (QList<Kind>{Kind::Red, Kind::Yellow, Kind::Both}));
    const auto both = builder.build(Kind::Both);
    QAbstractItemModelTester tester(both.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(headers(*both), (QStringList{"Lejtő", "Helyezés", "Rajtszám", "Név", "Legjobb idő"}));
    const QString first = red.at(0), second = red.at(1);
    // Maps a tied name to its start number, so the expected rows follow whichever order the
    // ranking gave.
    const auto number = [](const QString &name) { return name == QStringLiteral("Kiss Éva") ? QStringLiteral("1") : QStringLiteral("2"); };
    QCOMPARE(rows(*both), (QStringList{QStringLiteral("piros|1|") + number(first) + QLatin1Char('|') + first + QStringLiteral("|12:340"),
                                       QStringLiteral("piros|2|") + number(second) + QLatin1Char('|') + second + QStringLiteral("|12:340"),
                                       QStringLiteral("piros|3|3|Tűzoltó Ágnes|1:01:230"),
                                       QStringLiteral("sárga|1|4|Úszó Űrhajós|15:000")}));
    // The yellow slide's only run (1500, "15:000") makes a one-row list.
    QCOMPARE(builder.build(Kind::Yellow)->rowCount(), 1);
}

// Archives two races and checks that the builder follows VersenyT's current record rather than the
// results grid's filter.
void TestResultsBuilder::archivedRaceIsTheSelectedOne()
{
    RaceDatabase db;
    QVERIFY(db.open());
    Archiver archiver(&db.data, nullptr);
    QString error;
    for (const QString &name : {QStringLiteral("Első"), QStringLiteral("Második")}) {
        // Both races use start number 7 and time 1111 ("11:110"), so only the name tells the lists
        // apart.
        const int p = db.addParticipant(7, name + QStringLiteral(" Versenyző"));
        QVERIFY(p && db.addRun(p, 1111, Texts::SlideRed));
        QVERIFY2(archiver.archive(name, QString(), &error), qPrintable(error));
    }
    // Archiving leaves VersenyT on the new race while the results grid still shows the first race's.
    QCOMPARE(db.data.VersenyT->value(QStringLiteral("Verseny")).toString(), QStringLiteral("Második"));
    QCOMPARE(db.data.IndulokT->filter(), QStringLiteral("VersenyID=1"));
    ResultsBuilder builder;
    // The grid still filters on the first race, but the list shows the race VersenyT is on.
    QVERIFY(ResultsBuilder::archived(db.data, &builder, &error));
    QCOMPARE(rows(*builder.build(Kind::Red)), QStringList{QStringLiteral("1|7|Második Versenyző|11:110")});

    // Moving VersenyT to the other race is all it takes to switch lists.
    QVERIFY(db.data.VersenyT->locate(QStringLiteral("Verseny"), QStringLiteral("Első")));
    // The same builder is reused; archived() replaces what it held before.
    QVERIFY(ResultsBuilder::archived(db.data, &builder, &error));
    QCOMPARE(builder.raceName(), QStringLiteral("Első"));
    QCOMPARE(rows(*builder.build(Kind::Red)), QStringList{QStringLiteral("1|7|Első Versenyző|11:110")});
}

// Both failures come back as false with a message, with no archived race selected in the first
// case and a closed connection in the second.
void TestResultsBuilder::noArchivedRaceSelected()
{
    RaceDatabase db;
    QVERIFY(db.open());
    ResultsBuilder builder;
    QString error;
    QVERIFY(!ResultsBuilder::archived(db.data, &builder, &error));
    QCOMPARE(error, QStringLiteral("Nincs kiválasztott archivált verseny."));
    // A closed database is a message too, not a crash.
    QVERIFY(db.data.VersenyT->append() && db.data.VersenyT->setValue(QStringLiteral("Verseny"), QStringLiteral("X"))
            && db.data.VersenyT->post());
    db.data.Connection->close();
    QVERIFY(!ResultsBuilder::archived(db.data, &builder, &error));
    // Only the fixed opening and the two carriage returns after it are compared; the rest of the
    // message is not.
    QVERIFY2(error.startsWith(QStringLiteral("Nem sikerült beolvasni a verseny eredményeit.\r\r")), qPrintable(error));
}

QTEST_MAIN(TestResultsBuilder)
#include "tst_resultsbuilder.moc"
