/*
 * Checks the two ranking datasets: Rangsor1T for the red slide and Rangsor2T for the yellow one.
 * Runs are made through the fixture's arm, time and tick steps, and the rankings are then read
 * back with StationFixture::ranking. Each participant should appear once with their best time,
 * fastest first. The tests also cover the column set the grids show, that storing a run reloads
 * only its own slide's ranking, and that both rankings empty once the runs table is cleared.
 */
#include "StationFixture.h"

#include "ScriptedDialogs.h"

// The per-slide rankings as the cycle keeps them: each participant once per slide with the best time
// of that slide, best first, re-queried after every run stored on that slide.
class TestRankings : public QObject
{
    Q_OBJECT
    using Slide = LaneCycle::Slide;

private Q_SLOTS:
    void init();
    void cleanup();
    void fields_data();
    void fields();
    void rankings_data();
    void rankings();
    void otherSlideNotRequeried();
    void emptiedAfterRunsRemoved();

private:
    void run(Slide slide, const QVariant &participant, int hundredths); // empty: nobody chosen, stored as 0

    std::unique_ptr<StationFixture> f;
    std::unique_ptr<ScriptedDialogs> dialogs;
    // Participant ids returned by the fixture, with start numbers 1, 2 and 3.
    int anna = 0, bela = 0, cili = 0;
};

void TestRankings::init()
{
    // The dialogs are created before the fixture and checked after it is gone, so a dialog raised
    // during setup, the test or teardown fails the test.
    dialogs = std::make_unique<ScriptedDialogs>();
    f = std::make_unique<StationFixture>();
    QVERIFY(f->setUp());
    anna = f->addParticipant(1, QStringLiteral("Anna"));
    bela = f->addParticipant(2, QStringLiteral("Béla"));
    cili = f->addParticipant(3, QStringLiteral("Cili"));
}

void TestRankings::cleanup()
{
    // The fixture goes first, so any dialog it raises while tearing down is still counted by the
    // check below.
    f.reset();
    QVERIFY(dialogs->calls().isEmpty());
    dialogs.reset();
}

void TestRankings::run(Slide slide, const QVariant &participant, int hundredths)
{
    // OK needs somebody on the slide; an emptied choice after arming stores participant 0.
    f->armReady(slide, participant.isNull() ? QVariant(anna) : participant);
    // The slide is armed with Anna and the choice is then emptied, so "r 0 1000" ends up as a run
    // stored for participant 0.
    if (participant.isNull())
        f->choose(slide, QVariant());
    f->setTime(slide, hundredths);
    f->tick();
}

// One row per field that both rankings must have. csid is the hidden key, with a width of 0. idő
// is visible with the "SS:ZZZ" format. Rajtszám and Név are lookups.
void TestRankings::fields_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("lookup");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("format");
    QTest::newRow("csid") << "csid" << false << false << 0 << QString();
    QTest::newRow("idő") << "idő" << false << true << 4 << "SS:ZZZ";
    QTest::newRow("Rajtszám") << "Rajtszám" << true << true << 3 << QString();
    QTest::newRow("Név") << "Név" << true << true << 25 << QString();
}

void TestRankings::fields()
{
    QFETCH(QString, name);
    QFETCH(bool, lookup);
    QFETCH(bool, visible);
    QFETCH(int, width);
    QFETCH(QString, format);
    // The cast gives the initializer list a single element type, so both ranking datasets go
    // through the same checks.
    for (DataSet *q : {static_cast<DataSet *>(f->data->Rangsor1T), static_cast<DataSet *>(f->data->Rangsor2T)}) {
        const Field *field = q->field(name);
        QVERIFY(field);
        QCOMPARE(field->name, name); // the grids show the names as the rankings spell them
        QCOMPARE(field->isLookup(), lookup);
        QCOMPARE(field->visible, visible);
        QCOMPARE(field->displayWidth, width);
        QCOMPARE(field->displayFormat, format);
        if (lookup)
            QCOMPARE(field->keyField, QStringLiteral("csid"));
    }
}

// An expected ranking row is "start number, name, time", with 1500 hundredths shown as "15:000".
// In "faster run moves up", Cili's later 1100 replaces her 1400, so "3 Cili 11:000" goes to the
// top.
void TestRankings::rankings_data()
{
    // Runs as "slide participant hundredths" (slide r/y, participant a/b/c/0).
    QTest::addColumn<QStringList>("runs");
    QTest::addColumn<QStringList>("red");
    QTest::addColumn<QStringList>("yellow");
    QTest::newRow("both slides, each its own best")
        << QStringList{"r a 1500", "y a 1700", "r a 1400", "y a 1800"}
        << QStringList{"1 Anna 14:000"} << QStringList{"1 Anna 17:000"};
    QTest::newRow("slower run changes nothing")
        << QStringList{"r a 1200", "r b 1300", "r a 1900"}
        << QStringList{"1 Anna 12:000", "2 Béla 13:000"} << QStringList{};
    QTest::newRow("faster run moves up")
        << QStringList{"r a 1200", "r b 1300", "r c 1400", "r c 1100"}
        << QStringList{"3 Cili 11:000", "1 Anna 12:000", "2 Béla 13:000"} << QStringList{};
    QTest::newRow("no run, no row")
        << QStringList{"y b 1000"} << QStringList{} << QStringList{"2 Béla 10:000"};
    // Participant 0 has no start number or name, so its row is only the time.
    QTest::newRow("unknown participant forms its own row")
        << QStringList{"r 0 1000", "r a 900"} << QStringList{"1 Anna 09:000", "10:000"} << QStringList{};
    // 6001 hundredths passes the minute and reads "1:00:010", so it ranks after Béla's 59:990.
    QTest::newRow("a minute or more after 59.99")
        << QStringList{"r a 6001", "r b 5999", "r c 1000"}
        << QStringList{"3 Cili 10:000", "2 Béla 59:990", "1 Anna 1:00:010"} << QStringList{};
}

void TestRankings::rankings()
{
    QFETCH(QStringList, runs);
    QFETCH(QStringList, red);
    QFETCH(QStringList, yellow);
    // "0" maps to id 0, which is passed to run as a null QVariant, meaning nobody is chosen.
    const QHash<QString, int> ids{{"a", anna}, {"b", bela}, {"c", cili}, {"0", 0}};
    for (const QString &r : std::as_const(runs)) {
        const QStringList w = r.split(QLatin1Char(' '));
        const int id = ids.value(w.at(1));
        run(w.at(0) == QLatin1String("r") ? Slide::Red : Slide::Yellow, id == 0 ? QVariant() : QVariant(id), w.at(2).toInt());
    }
    // Every run is stored, even slower ones; only the rankings collapse a participant to one row.
    QCOMPARE(f->storedRunCount(), runs.size());
    // Only a row that begins with an unknown participant checks that the runs list shows
    // participant 0.
    if (runs.first().startsWith(QLatin1String("r 0")))
        QVERIFY(f->runs().contains(QStringLiteral("0 piros 10:000")));
    QCOMPARE(StationFixture::ranking(f->data->Rangsor1T), red);
    QCOMPARE(StationFixture::ranking(f->data->Rangsor2T), yellow);
}

void TestRankings::otherSlideNotRequeried()
{
    run(Slide::Yellow, anna, 1000);
    // The yellow run is made before the spies exist, so only the red run's reload is counted.
    QSignalSpy redReloads(f->data->Rangsor1T, &DataSet::rowsReset);
    QSignalSpy yellowReloads(f->data->Rangsor2T, &DataSet::rowsReset);
    run(Slide::Red, bela, 1100);
    QCOMPARE(redReloads.count(), 1);
    QCOMPARE(yellowReloads.count(), 0);
}

void TestRankings::emptiedAfterRunsRemoved()
{
    run(Slide::Red, anna, 1000);
    run(Slide::Yellow, bela, 1000);
    QString error;
    // The runs are deleted by plain SQL, bypassing the cycle. After a requery both rankings are
    // empty, which shows they are built from the Csúszás table.
    QVERIFY(f->data->Connection->execute(QStringLiteral("DELETE FROM Csúszás"), &error));
    QVERIFY(f->data->Rangsor1T->requery());
    QVERIFY(f->data->Rangsor2T->requery());
    QCOMPARE(f->data->Rangsor1T->recordCount(), 0);
    QCOMPARE(f->data->Rangsor2T->recordCount(), 0);
}

QTEST_MAIN(TestRankings)
#include "tst_rankings.moc"
