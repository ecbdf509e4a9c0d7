/*
 * Tests the slide controls wired to a StationFixture. init adds three participants, binds two
 * lookup boxes to Mem1S and Mem2S with their lists taken from CsuszokS, and binds name and time
 * labels to Mem1S. Tests drive the cycle through its button handlers and the boxes' activated
 * signal, feed times through the register mirror, then tick and check answers, stored runs,
 * rankings and label texts. The grid tests click header sections and check both GridSorting's sort
 * string and the row order. Cleanup fails the test if ScriptedDialogs recorded any unexpected
 * dialog.
 */
#include "StationFixture.h"

#include "DBControls.h"
#include "DataGrid.h"
#include "DataSetModel.h"
#include "GridSorting.h"
#include "ScriptedDialogs.h"
#include "TVFrm.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>

// The slide operators' controls as the race page and the scoreboard show them: the lookup boxes, the
// OK buttons, the name and time labels; and the title clicks of the race page's grids.
class TestLaneControls : public QObject
{
    Q_OBJECT
    using Slide = LaneCycle::Slide;

private Q_SLOTS:
    void init();
    void cleanup();

    void okWithoutParticipantDoesNothing_data();
    void okWithoutParticipantDoesNothing();
    void okTwiceRearms();
    void chosenButNotConfirmedDoesNotArm();
    void chosenWhileArmedStoresNewChoice();
    void sameParticipantOnBothSlides();
    void choosingShowsBeforeOk();

    void participantsTitleClicks_data();
    void participantsTitleClicks();
    void sortReordersBothDropDowns();
    void runsGridSortsItsOwnRows();
    void unknownColumnIsIgnored();

private:
    // Index in the lookup box's list of the participant with this id.
    static int rowOf(DBLookupCombo *box, int id);
    QStringList startNumbers() const;

    std::unique_ptr<StationFixture> f;
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<DBLookupCombo> box1, box2;
    std::unique_ptr<DBText> name1, time1;
    int anna = 0, bela = 0, cili = 0;
};

void TestLaneControls::init()
{
    dialogs = std::make_unique<ScriptedDialogs>();
    f = std::make_unique<StationFixture>();
    QVERIFY(f->setUp());
    // Entered out of order, so that sorting has something to do.
    bela = f->addParticipant(2, QStringLiteral("Béla"));
    cili = f->addParticipant(3, QStringLiteral("Anna"));
    anna = f->addParticipant(1, QStringLiteral("Cili"));
    box1 = std::make_unique<DBLookupCombo>();
    box2 = std::make_unique<DBLookupCombo>();
    // Each box writes the chosen CsuszoID into its own record's id field and lists the
    // participants by Rajtszám and Név; its shown text is the start number.
    for (auto [box, source, field] : {std::tuple{box1.get(), f->data->Mem1S, "Csuszo1ID"}, {box2.get(), f->data->Mem2S, "Csuszo2ID"}}) {
        box->bind(source, QString::fromLatin1(field));
        box->setList(f->data->CsuszokS, QStringLiteral("CsuszoID"), QStringLiteral("Rajtszám;Név"));
    }
    name1 = std::make_unique<DBText>();
    name1->bind(f->data->Mem1S, QStringLiteral("Nev"));
    time1 = std::make_unique<DBText>();
    time1->bind(f->data->Mem1S, QStringLiteral("Ido1"));
}

// The controls are destroyed before the fixture that owns the data sources they are bound to; the
// dialog check runs last.
void TestLaneControls::cleanup()
{
    box1.reset();
    box2.reset();
    name1.reset();
    time1.reset();
    f.reset();
    QVERIFY2(dialogs->unexpected().isEmpty(), qPrintable(dialogs->unexpected().join(QLatin1Char('\n'))));
    dialogs.reset();
}

// Returns -1 if the id is not listed.
int TestLaneControls::rowOf(DBLookupCombo *box, int id)
{
    for (int r = 0; r < box->count(); ++r)
        if (box->itemData(r, Qt::UserRole).toInt() == id)
            return r;
    return -1;
}

QStringList TestLaneControls::startNumbers() const
{
    QStringList out;
    for (int r = 0; r < box1->count(); ++r)
        out << box1->itemText(r);
    return out;
}

void TestLaneControls::okWithoutParticipantDoesNothing_data()
{
    QTest::addColumn<bool>("race");
    QTest::newRow("free track") << false;
    QTest::newRow("race") << true;
}

// In either mode, OK with no participant leaves both answers unchanged, leaves NullaraVar false
// and opens no dialog.
void TestLaneControls::okWithoutParticipantDoesNothing()
{
    QFETCH(bool, race);
    f->cycle->VersenyVanBtnClick(race);
    const qint64 before = f->answer(Slide::Red);
    f->cycle->OkBtn1Click();
    f->cycle->SpeedButton2Click();
    QCOMPARE(f->answer(Slide::Red), before);
    QCOMPARE(f->answer(Slide::Yellow), before);
    QVERIFY(!f->cycle->NullaraVar(Slide::Red));
    QVERIFY(dialogs->calls().isEmpty()); // and nothing is shown
}

void TestLaneControls::okTwiceRearms()
{
    f->cycle->VersenyVanBtnClick(true);
    Q_EMIT box2->activated(rowOf(box2.get(), bela));
    f->cycle->SpeedButton2Click();
    f->setTime(Slide::Yellow, 0);
    f->tick();
    QVERIFY(!f->cycle->NullaraVar(Slide::Yellow));
    // A second OK sets NullaraVar back to true with answer 2, so the 999 that follows is not
    // stored as a run.
    f->cycle->SpeedButton2Click();
    QVERIFY(f->cycle->NullaraVar(Slide::Yellow));
    QCOMPARE(f->answer(Slide::Yellow), 2);
    f->setTime(Slide::Yellow, 999);
    f->tick();
    QCOMPARE(f->storedRunCount(), 0);
}

void TestLaneControls::chosenButNotConfirmedDoesNotArm()
{
    f->cycle->VersenyVanBtnClick(true);
    Q_EMIT box1->activated(rowOf(box1.get(), anna));
    // The box leaves Mem1T in Edit with answer 1; only OK posts the record and moves the answer to
    // 2.
    QCOMPARE(f->data->Mem1T->state(), DataSet::State::Edit); // the box edits, it does not post
    QCOMPARE(f->answer(Slide::Red), 1);
    f->cycle->OkBtn1Click();
    QCOMPARE(f->data->Mem1T->state(), DataSet::State::Browse);
    QCOMPARE(f->answer(Slide::Red), 2);
}

void TestLaneControls::chosenWhileArmedStoresNewChoice()
{
    f->cycle->VersenyVanBtnClick(true);
    Q_EMIT box1->activated(rowOf(box1.get(), anna));
    f->cycle->OkBtn1Click();
    f->setTime(Slide::Red, 0);
    f->tick();
    // The run is stored under the newly chosen participant even though the choice was never
    // confirmed, and the box shows that participant's start number.
    Q_EMIT box1->activated(rowOf(box1.get(), cili)); // not confirmed
    f->setTime(Slide::Red, 2000);
    f->tick();
    QCOMPARE(f->runs(), QStringList{QStringLiteral("%1 piros 20:000").arg(cili)});
    QCOMPARE(box1->currentText(), QStringLiteral("3"));
}

// One participant armed on both slides gets one row in each ranking, each with that slide's time.
void TestLaneControls::sameParticipantOnBothSlides()
{
    f->armReady(Slide::Red, bela);
    f->armReady(Slide::Yellow, bela);
    f->setTime(Slide::Red, 1500);
    f->tick();
    f->setTime(Slide::Yellow, 1300);
    f->tick();
    QCOMPARE(f->runs(), (QStringList{QStringLiteral("%1 piros 15:000").arg(bela), QStringLiteral("%1 sárga 13:000").arg(bela)}));
    QCOMPARE(StationFixture::ranking(f->data->Rangsor1T), QStringList{QStringLiteral("2 Béla 15:000")});
    QCOMPARE(StationFixture::ranking(f->data->Rangsor2T), QStringList{QStringLiteral("2 Béla 13:000")});
}

void TestLaneControls::choosingShowsBeforeOk()
{
    TTVForm scoreboard;
    scoreboard.bind(f->data->Mem1S, f->data->Mem2S, f->data->Rangsor1S, f->data->Rangsor2S);
    // The choice shows in the box, the name label and the scoreboard before OK, while the answer
    // is still 0.
    Q_EMIT box1->activated(rowOf(box1.get(), bela));
    QCOMPARE(box1->currentText(), QStringLiteral("2"));     // start number in the box
    QCOMPARE(box1->itemText(rowOf(box1.get(), bela)), QStringLiteral("2"));
    QCOMPARE(name1->text(), QStringLiteral("Béla"));        // name in the name row
    QCOMPARE(scoreboard.PirosRajtszam->text(), QStringLiteral("2")); // start number on the scoreboard
    QCOMPARE(f->answer(Slide::Red), 0);

    // After a run the label shows the time, with minutes for a minute or more.
    f->armReady(Slide::Red, bela);
    // 6234 hundredths = 62.34 s = 1 min 2.34 s, shown as "1:02:340".
    f->setTime(Slide::Red, 6234);
    f->tick();
    QCOMPARE(time1->text(), QStringLiteral("1:02:340"));
    QCOMPARE(scoreboard.PirosIdo->text(), QStringLiteral("1:02:340"));
}

void TestLaneControls::participantsTitleClicks_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("second");
    // Rajtszám sorts ascending as 1,2,3; Név sorts Anna(3), Béla(2), Cili(1), which reads as
    // 3,2,1.
    QTest::newRow("Nevezés") << "Rajtszám" << QStringList{"1", "2", "3"} << QStringList{"3", "2", "1"};
    QTest::newRow("Név") << "Név" << QStringList{"3", "2", "1"} << QStringList{"1", "2", "3"};
}

void TestLaneControls::participantsTitleClicks()
{
    QFETCH(QString, column);
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    DataGrid grid;
    grid.setDataSource(f->data->CsuszokS);
    // The model tester checks the grid model's consistency while it is reordered.
    QAbstractItemModelTester tester(grid.dataModel());
    connect(&grid, &DataGrid::titleClicked, this,
            [this](const QString &field) { GridSorting::CsuszokGridTitleClick(f->data->CsuszokT, field); });
    const int section = grid.dataModel()->columnOfField(column);
    QVERIFY(section >= 0);
    // Each click emits the header signal and then reads the Rajtszám column in row order.
    auto click = [&] {
        Q_EMIT grid.horizontalHeader()->sectionClicked(section);
        QStringList shown;
        const int n = grid.dataModel()->columnOfField(QStringLiteral("Rajtszám"));
        for (int r = 0; r < grid.model()->rowCount(); ++r)
            shown << grid.model()->index(r, n).data().toString();
        return shown;
    };
    QCOMPARE(click(), first);
    QCOMPARE(f->data->CsuszokT->sort(), column);
    QCOMPARE(click(), second);
    QCOMPARE(f->data->CsuszokT->sort(), column + QStringLiteral(" DESC"));
    // A third click returns to ascending order.
    QCOMPARE(click(), first);
}

void TestLaneControls::sortReordersBothDropDowns()
{
    // Both boxes list from CsuszokS, so sorting CsuszokT reorders both of them.
    GridSorting::CsuszokGridTitleClick(f->data->CsuszokT, QStringLiteral("Név"));
    QCOMPARE(startNumbers(), (QStringList{"3", "2", "1"})); // Anna, Béla, Cili
    QCOMPARE(box2->itemText(0), QStringLiteral("3"));
    GridSorting::CsuszokGridTitleClick(f->data->CsuszokT, QStringLiteral("Rajtszám"));
    QCOMPARE(startNumbers(), (QStringList{"1", "2", "3"}));
    QCOMPARE(box2->itemText(2), QStringLiteral("3"));
}

void TestLaneControls::runsGridSortsItsOwnRows()
{
    f->armReady(Slide::Red, anna);
    f->setTime(Slide::Red, 1500);
    f->tick();
    f->armReady(Slide::Red, bela);
    f->setTime(Slide::Red, 1200);
    f->tick();
    DataSet *runs = f->data->CsuszasT;
    QVERIFY(GridSorting::titleClick(runs, QStringLiteral("Idő")));
    QCOMPARE(f->runs(), (QStringList{QStringLiteral("%1 piros 12:000").arg(bela), QStringLiteral("%1 piros 15:000").arg(anna)}));
    QVERIFY(GridSorting::titleClick(runs, QStringLiteral("Idő")));
    QCOMPARE(f->runs().first(), QStringLiteral("%1 piros 15:000").arg(anna));
    // By Név, Béla's run comes before the participant named Cili.
    QVERIFY(GridSorting::titleClick(runs, QStringLiteral("Név"))); // a lookup column sorts too
    QCOMPARE(f->runs().first(), QStringLiteral("%1 piros 12:000").arg(bela));
    QCOMPARE(f->data->CsuszokT->sort(), QString()); // the participants are not touched
}

void TestLaneControls::unknownColumnIsIgnored()
{
    GridSorting::CsuszokGridTitleClick(f->data->CsuszokT, QStringLiteral("Név"));
    // An unknown field or a null data set returns false and keeps the earlier sort without setting
    // an error.
    QVERIFY(!GridSorting::CsuszokGridTitleClick(f->data->CsuszokT, QStringLiteral("idő")));
    QVERIFY(!GridSorting::titleClick(nullptr, QStringLiteral("Név")));
    QCOMPARE(f->data->CsuszokT->sort(), QStringLiteral("Név"));
    QVERIFY(f->data->CsuszokT->lastError().isEmpty());
}

// QTEST_MAIN creates a full application, which the widgets need.
QTEST_MAIN(TestLaneControls)
#include "tst_lanecontrols.moc"
