#include "StationFixture.h"

#include "../plc/FakePlc.h"

#include "RunRecorder.h"
#include "ScriptedDialogs.h"
#include "TimingTexts.h"

#include <QTimer>

// The lane cycle driven tick by tick: the handshake and its zero-wait rule, acceptance and what it
// stores, free-track following, lamps and error strips, the mode switch, the alternating exchange
// against a loopback PLC, the reply handlers and the failures the station must survive.
class TestLaneCycle : public QObject
{
    Q_OBJECT
    using In = RegisterMirror::Input;
    using Out = RegisterMirror::Output;
    using Slide = LaneCycle::Slide;
    using Lamp = LaneCycle::Lamp;

private Q_SLOTS:
    void init();
    void cleanup();

    void armedWithStaleTimeWaitsForZero();
    void zeroAndTimeNeverInOneTick();
    void rearmingWaitsForZeroAgain();
    void handshakeOneIgnoresChanges();
    void freeTrackModeTakesNoTime();
    void acceptedTime_data();
    void acceptedTime();
    void participantAtAcceptance_data();
    void participantAtAcceptance();
    void bothSlidesInOneTick();
    void errorStrips_data();
    void errorStrips();
    void lamps_data();
    void lamps();
    void freeTrackFollowing_data();
    void freeTrackFollowing();
    void modeSwitches();
    void inputTexts_data();
    void inputTexts();
    void timerIntervalAfterFirstTick();
    void readReply();
    void databaseErrorWhileStoring();

    void firstExchangeWritesZerosThenReads();
    void badSettingReportedOnce_data();
    void badSettingReportedOnce();
    void linkLostKeepsStateAndStoresOnce();
    void malformedReadReplyTakesNoTime_data();
    void malformedReadReplyTakesNoTime();

private:
    // Rebuilt in init and reset in cleanup, so no data, register or mode state carries from one
    // test function to the next; the loopback tests build their own local StationFixture instead.
    std::unique_ptr<StationFixture> f;
    std::unique_ptr<ScriptedDialogs> dialogs;
    // Ids returned by addParticipant for start numbers 1 and 2. Run rows show the id, while
    // ranking rows such as "1 Anna 15:000" show the start number.
    int anna = 0, bela = 0;
};

void TestLaneCycle::init()
{
    // The dialogs object is made before the fixture, and cleanup resets it only after the fixture
    // is gone and unexpected() has been checked.
    dialogs = std::make_unique<ScriptedDialogs>();
    f = std::make_unique<StationFixture>();
    QVERIFY(f->setUp());
    anna = f->addParticipant(1, QStringLiteral("Anna"));
    bela = f->addParticipant(2, QStringLiteral("Béla"));
    QVERIFY(anna > 0 && bela > 0);
    // Pins Clock to one fixed instant so acceptedTime can compare the stored Időpont with the same
    // QDateTime; cleanup passes an empty function to release it.
    Clock::setSourceForTests([] { return QDateTime(QDate(2026, 12, 12), QTime(14, 3, 7, 45)); });
}

void TestLaneCycle::cleanup()
{
    Clock::setSourceForTests({});
    f.reset();
    // Anything listed by unexpected() fails the test, with each entry on its own line of the
    // failure message.
    QVERIFY2(dialogs->unexpected().isEmpty(), qPrintable(dialogs->unexpected().join(QLatin1Char('\n'))));
    dialogs.reset();
}

void TestLaneCycle::armedWithStaleTimeWaitsForZero()
{
    // Race mode on; without it the cycle follows times instead of storing them (see
    // freeTrackModeTakesNoTime).
    f->cycle->VersenyVanBtnClick(true);
    f->setTime(Slide::Red, 1234); // the previous run still stands in the register
    f->choose(Slide::Red, anna);
    f->cycle->OkBtn1Click();
    QCOMPARE(f->answer(Slide::Red), 2);
    // While NullaraVar is set, a nonzero time is taken as the previous run, so three ticks with
    // 1234 still in the register store nothing.
    f->tick(3);
    QCOMPARE(f->runs(), QStringList());
    QVERIFY(f->cycle->NullaraVar(Slide::Red));

    // Only a 0 from the PLC clears the flag; after that, the next nonzero time is accepted.
    f->setTime(Slide::Red, 0);
    f->tick();
    QVERIFY(!f->cycle->NullaraVar(Slide::Red));
    f->setTime(Slide::Red, 1500);
    f->tick();
    // 1500 hundredths are stored as 15:000 (seconds, then milliseconds), and the answer drops to 1
    // so the PLC knows the time was taken.
    QCOMPARE(f->runs(), QStringList{QStringLiteral("%1 piros 15:000").arg(anna)});
    QCOMPARE(f->answer(Slide::Red), 1);
}

void TestLaneCycle::zeroAndTimeNeverInOneTick()
{
    f->cycle->VersenyVanBtnClick(true);
    f->choose(Slide::Red, anna);
    f->cycle->OkBtn1Click();
    f->setTime(Slide::Red, 0);
    f->tick(); // this tick only clears the flag
    QVERIFY(!f->cycle->NullaraVar(Slide::Red));
    // Nothing has been taken yet; the answer stays at 2 until a later tick brings a nonzero time.
    QCOMPARE(f->answer(Slide::Red), 2);
    QCOMPARE(f->storedRunCount(), 0);
}

void TestLaneCycle::rearmingWaitsForZeroAgain()
{
    // armReady leaves the slide armed with NullaraVar already cleared
    // (linkLostKeepsStateAndStoresOnce checks this), so the second OK is what sets the flag again.
    f->armReady(Slide::Red, anna);
    f->cycle->OkBtn1Click(); // OK again while armed
    QVERIFY(f->cycle->NullaraVar(Slide::Red));
    f->setTime(Slide::Red, 1500);
    f->tick(2);
    // 1500 over two ticks is ignored because the re-arm demands a fresh 0 first; the 1600 that
    // follows the 0 is the stored run.
    QCOMPARE(f->storedRunCount(), 0);
    f->setTime(Slide::Red, 0);
    f->tick();
    f->setTime(Slide::Red, 1600);
    f->tick();
    QCOMPARE(f->runs(), QStringList{QStringLiteral("%1 piros 16:000").arg(anna)});
}

void TestLaneCycle::handshakeOneIgnoresChanges()
{
    f->armReady(Slide::Red, anna);
    f->setTime(Slide::Red, 1500);
    f->tick();
    QCOMPARE(f->answer(Slide::Red), 1);
    // While the answer is 1 the cycle takes nothing, whether the register moves to another time,
    // to 0 or back to a time; only the first 15:000 stays in Mem1T.
    for (int t : {1600, 0, 1700}) {
        f->setTime(Slide::Red, t);
        f->tick();
    }
    QCOMPARE(f->storedRunCount(), 1);
    QCOMPARE(f->answer(Slide::Red), 1);
    QCOMPARE(f->data->Mem1T->text(QStringLiteral("Ido1")), QStringLiteral("15:000"));
}

void TestLaneCycle::freeTrackModeTakesNoTime()
{
    // Arming works in free-track mode, but nothing is stored.
    f->choose(Slide::Red, anna);
    f->cycle->OkBtn1Click();
    // VersenyVanBtnClick is never called here, so the station is in its starting free-track mode,
    // and OK still sets the answer to 2.
    QCOMPARE(f->answer(Slide::Red), 2);
    for (int t : {0, 1500}) {
        f->setTime(Slide::Red, t);
        f->tick();
    }
    QCOMPARE(f->storedRunCount(), 0);
    // Even a 0 followed by 1500 is not taken, and the answer stays at 2.
    QCOMPARE(f->answer(Slide::Red), 2);
}

void TestLaneCycle::acceptedTime_data()
{
    // Times are in hundredths, as the register holds them. 1234 is 12.34 s, shown as 12:340. From
    // 6000 on, a minutes field is added: 65535, the largest 16-bit value, is 655.35 s, i.e. 10 min
    // 55.35 s, shown as 10:55:350. longRunLine marks the rows expected to add the long-run memo
    // line.
    QTest::addColumn<int>("hundredths");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("longRunLine");
    QTest::newRow("12.34 s") << 1234 << "12:340" << false;
    QTest::newRow("shortest") << 1 << "00:010" << false;
    QTest::newRow("59.99 s") << 5999 << "59:990" << false;
    QTest::newRow("one minute") << 6000 << "1:00:000" << true;
    QTest::newRow("62.34 s") << 6234 << "1:02:340" << true;
    QTest::newRow("largest register") << 65535 << "10:55:350" << true;
}

void TestLaneCycle::acceptedTime()
{
    QFETCH(int, hundredths);
    QFETCH(QString, shown);
    QFETCH(bool, longRunLine);
    f->armReady(Slide::Red, anna);
    f->setTime(Slide::Red, hundredths);
    f->tick();

    // The true duration everywhere: record, run row (read back from the file), ranking.
    QCOMPARE(f->data->Mem1T->text(QStringLiteral("Ido1")), shown);
    // The stored value converts back to exactly ten times the register value, so nothing is
    // rounded: 1234 gives 12340 ms.
    QCOMPARE(RaceTime::toMilliseconds(f->data->Mem1T->value(QStringLiteral("Ido1"))), qint64(hundredths) * 10);
    QCOMPARE(f->runs(), QStringList{QStringLiteral("%1 piros %2").arg(anna).arg(shown)});
    // requery reloads the run rows, so the second comparison reads the stored row back rather than
    // what was just posted.
    QVERIFY(f->data->CsuszasT->requery());
    QCOMPARE(f->runs(), QStringList{QStringLiteral("%1 piros %2").arg(anna).arg(shown)});
    QCOMPARE(f->data->CsuszasT->value(QStringLiteral("Időpont")).toDateTime(),
             QDateTime(QDate(2026, 12, 12), QTime(14, 3, 7, 45)));
    QCOMPARE(StationFixture::ranking(f->data->Rangsor1T), QStringList{QStringLiteral("1 Anna ") + shown});
    // LongRun is filled with the slide name and the time text; the memo holds it only for rows of
    // one minute or more.
    const QString line = TimingTexts::LongRun.arg(TimingTexts::RedSlide, shown);
    QCOMPARE(f->memo.contains(line), longRunLine);
}

void TestLaneCycle::participantAtAcceptance_data()
{
    QTest::addColumn<bool>("emptied");
    QTest::newRow("changed after arming") << false;
    QTest::newRow("emptied after arming") << true;
}

void TestLaneCycle::participantAtAcceptance()
{
    QFETCH(bool, emptied);
    f->armReady(Slide::Red, anna);
    f->choose(Slide::Red, emptied ? QVariant() : QVariant(bela)); // chosen, not confirmed with OK
    f->setTime(Slide::Red, 1234);
    f->tick();
    // The run takes whoever is on the slide when the time is accepted, not who was there at OK:
    // Béla's id when the choice was changed, 0 when it was emptied.
    const int stored = emptied ? 0 : bela;
    QCOMPARE(f->runs(), QStringList{QStringLiteral("%1 piros 12:340").arg(stored)});
    QCOMPARE(f->data->Mem1T->state(), DataSet::State::Browse); // the change was posted with the time
    // An emptied slide gives a ranking row that carries the time alone.
    QCOMPARE(StationFixture::ranking(f->data->Rangsor1T),
             QStringList{emptied ? QStringLiteral("12:340") : QStringLiteral("2 Béla 12:340")});
    // The participant stays on the slide with the time.
    QCOMPARE(f->data->Mem1T->text(QStringLiteral("Nev")), emptied ? QString() : QStringLiteral("Béla"));
}

void TestLaneCycle::bothSlidesInOneTick()
{
    f->armReady(Slide::Red, anna);
    f->armReady(Slide::Yellow, bela);
    QStringList order;
    DataSet *runs = f->data->CsuszasT;
    // Each post of a run row and each ranking reset appends a label to order, so the sequence
    // within a single tick can be compared.
    connect(runs, &DataSet::afterPost, this, [&] { order << QStringLiteral("run ") + runs->text(QStringLiteral("Lejtra")); });
    connect(f->data->Rangsor1T, &DataSet::rowsReset, this, [&] { order << QStringLiteral("ranking piros"); });
    connect(f->data->Rangsor2T, &DataSet::rowsReset, this, [&] { order << QStringLiteral("ranking sárga"); });
    f->setTime(Slide::Red, 1500);
    f->setTime(Slide::Yellow, 1400);
    f->tick();

    // Red row, red ranking, then yellow row, yellow ranking.
    QCOMPARE(order, (QStringList{QStringLiteral("run piros"), QStringLiteral("ranking piros"), QStringLiteral("run sárga"),
                                 QStringLiteral("ranking sárga")}));
    QCOMPARE(f->runs(), (QStringList{QStringLiteral("%1 piros 15:000").arg(anna), QStringLiteral("%1 sárga 14:000").arg(bela)}));
    QCOMPARE(StationFixture::ranking(f->data->Rangsor1T), QStringList{QStringLiteral("1 Anna 15:000")});
    // Each slide is ranked separately: red shows Anna with 15:000, and yellow shows Béla with
    // start number 2 and 14:000.
    QCOMPARE(StationFixture::ranking(f->data->Rangsor2T), QStringList{QStringLiteral("2 Béla 14:000")});
}

void TestLaneCycle::errorStrips_data()
{
    QTest::addColumn<bool>("race");
    QTest::addColumn<QString>("h1");
    QTest::addColumn<QString>("h2");
    QTest::addColumn<QString>("red");
    QTest::addColumn<QString>("yellow");
    // H1 and H2 feed the red and yellow strips. Any nonzero number up to 65535 shows ErrorStrip,
    // in race and free-track mode alike; "x" and the empty text read as 0 and leave the strip
    // empty.
    const QString e = TimingTexts::ErrorStrip;
    QTest::newRow("no errors") << true << "0" << "0" << QString() << QString();
    QTest::newRow("red error, race") << true << "1" << "0" << e << QString();
    QTest::newRow("yellow error, free track") << false << "0" << "7" << QString() << e;
    QTest::newRow("largest value") << false << "65535" << "65535" << e << e;
    QTest::newRow("not a number counts 0") << true << "x" << "" << QString() << QString();
}

void TestLaneCycle::errorStrips()
{
    QFETCH(bool, race);
    QFETCH(QString, h1);
    QFETCH(QString, h2);
    QFETCH(QString, red);
    QFETCH(QString, yellow);
    QSignalSpy strips(f->cycle.get(), &LaneCycle::errorStripChanged);
    f->cycle->VersenyVanBtnClick(race);
    f->mirror->setInputText(In::H1, h1);
    f->mirror->setInputText(In::H2, h2);
    // The inputs stay the same over two ticks, so a second emission would push the count below
    // past 2.
    f->tick(2);
    QCOMPARE(f->cycle->errorCaption(Slide::Red), red);
    QCOMPARE(f->cycle->errorCaption(Slide::Yellow), yellow);
    // Each strip is told its caption once, not at every tick.
    QCOMPARE(strips.count(), 2);
    QCOMPARE(strips.at(0).at(1).toString(), red);
    QCOMPARE(strips.at(1).at(1).toString(), yellow);
}

void TestLaneCycle::lamps_data()
{
    // X1 bits: 1 is the siren, 2 the red lamp, 4 the green lamp. Higher bits are ignored, so 8
    // lights nothing, and 65534 (every bit but the lowest) lights red and green.
    QTest::addColumn<int>("bits");
    QTest::addColumn<bool>("siren");
    QTest::addColumn<bool>("red");
    QTest::addColumn<bool>("green");
    QTest::newRow("0") << 0 << false << false << false;
    QTest::newRow("1 siren") << 1 << true << false << false;
    QTest::newRow("2 red") << 2 << false << true << false;
    QTest::newRow("4 green") << 4 << false << false << true;
    QTest::newRow("6 red and green") << 6 << false << true << true;
    QTest::newRow("7 all") << 7 << true << true << true;
    QTest::newRow("8 higher bit") << 8 << false << false << false;
    QTest::newRow("65534") << 65534 << false << true << true;
}

void TestLaneCycle::lamps()
{
    QFETCH(int, bits);
    QFETCH(bool, siren);
    QFETCH(bool, red);
    QFETCH(bool, green);
    // Red slide from X1; the yellow slide gets the complement so the two cannot be mixed up.
    f->mirror->setInputText(In::X1, QString::number(bits));
    // For bits 6 the yellow slide gets 1, so only its siren is on.
    f->mirror->setInputText(In::X2, QString::number(~bits & 7));
    f->tick();
    QCOMPARE(f->cycle->lampLit(Lamp::Szirena1), siren);
    QCOMPARE(f->cycle->lampLit(Lamp::PirosLampa1), red);
    QCOMPARE(f->cycle->lampLit(Lamp::ZoldLampa1), green);
    QCOMPARE(f->cycle->lampLit(Lamp::Szirena2), !(bits & 1));
    QCOMPARE(f->cycle->lampLit(Lamp::PirosLampa2), !(bits & 2));
    QCOMPARE(f->cycle->lampLit(Lamp::ZoldLampa2), !(bits & 4));
    // PortOpen is not driven by X1 or X2 and stays off here.
    QVERIFY(!f->cycle->lampLit(Lamp::PortOpen));
}

void TestLaneCycle::freeTrackFollowing_data()
{
    // Free-track following: a changed nonzero time, or a return to 0 from a shown time, replaces
    // the shown time. A 0 on an empty time and an unchanged time are left alone, and 6000 (one
    // minute) is not followed either.
    QTest::addColumn<int>("startTime");   // -1: the record's time is empty
    QTest::addColumn<int>("plcTime");
    QTest::addColumn<bool>("changes");
    QTest::newRow("changed time") << 1234 << 1500 << true;
    QTest::newRow("unchanged time") << 1234 << 1234 << false;
    QTest::newRow("0 with empty time") << -1 << 0 << false;
    QTest::newRow("first time on empty") << -1 << 800 << true;
    QTest::newRow("back to 0") << 1234 << 0 << true;
    QTest::newRow("a minute is not shown") << 1234 << 6000 << false;
}

void TestLaneCycle::freeTrackFollowing()
{
    QFETCH(int, startTime);
    QFETCH(int, plcTime);
    QFETCH(bool, changes);
    MemDataSet *red = f->data->Mem1T;
    // The red record starts with Anna and startTime, and is posted so that the tick finds it in
    // Browse state.
    red->edit();
    red->setValue(QStringLiteral("Csuszo1ID"), anna);
    red->setValue(QStringLiteral("Ido1"), startTime < 0 ? QVariant() : QVariant(RaceTime::fromHundredths(startTime)));
    QVERIFY(red->post());
    const QString before = red->text(QStringLiteral("Ido1"));
    f->setTime(Slide::Red, plcTime);
    f->tick();
    // Following a new time takes the participant off the slide, so the ID text is empty exactly
    // when the time changed.
    QCOMPARE(red->text(QStringLiteral("Csuszo1ID")).isEmpty(), changes);
    QCOMPARE(red->text(QStringLiteral("Ido1")), changes ? RaceTime::toText(RaceTime::fromHundredths(plcTime)) : before);
    QCOMPARE(red->state(), DataSet::State::Browse);
    // Free-track mode stores and ranks nothing.
    QCOMPARE(f->storedRunCount(), 0);
    QCOMPARE(f->data->Rangsor1T->recordCount(), 0);
    // The yellow slide saw 0 with an empty time: nothing happened there.
    QCOMPARE(f->data->Mem2T->text(QStringLiteral("Ido2")), QString());
}

void TestLaneCycle::modeSwitches()
{
    QSignalSpy scoreboard(f->cycle.get(), &LaneCycle::showScoreboard);
    f->mirror->setAnswer(Out::Answer3, 0);
    QCOMPARE(f->answer(Slide::Red), 0); // free track at start
    f->choose(Slide::Red, anna);
    f->cycle->OkBtn1Click();
    QCOMPARE(f->answer(Slide::Red), 2);

    f->cycle->VersenyVanBtnClick(true); // race mode disarms: handshake 1
    QCOMPARE(f->answer(Slide::Red), 1);
    QCOMPARE(f->answer(Slide::Yellow), 1);
    QCOMPARE(scoreboard.count(), 1);
    QVERIFY(f->cycle->NullaraVar(Slide::Red)); // the flags are not the mode's business

    // Armed again before switching back, so the switch to free track has a red answer of 2 to
    // reset.
    f->cycle->OkBtn1Click();
    f->cycle->VersenyVanBtnClick(false);
    QCOMPARE(f->answer(Slide::Red), 0);
    QCOMPARE(f->answer(Slide::Yellow), 0);
    QCOMPARE(f->mirror->answer(Out::Answer3), 0);
    // Switching to free track emits no further showScoreboard; only the switch to race did.
    QCOMPARE(scoreboard.count(), 1);
    // The participant chosen before both switches is still on the red record.
    QCOMPARE(f->data->Mem1T->value(QStringLiteral("Csuszo1ID")).toInt(), anna);
}

void TestLaneCycle::inputTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("value");
    // valueOf reads the whole text as a whole number, sign included: "12a", "12.5" and the empty
    // text all give 0, while "-5" gives -5.
    QTest::newRow("number") << "1234" << qint64(1234);
    QTest::newRow("zero") << "0" << qint64(0);
    QTest::newRow("empty") << "" << qint64(0);
    QTest::newRow("letters") << "12a" << qint64(0);
    QTest::newRow("decimal point") << "12.5" << qint64(0);
    QTest::newRow("negative") << "-5" << qint64(-5);
}

void TestLaneCycle::inputTexts()
{
    QFETCH(QString, text);
    QFETCH(qint64, value);
    QCOMPARE(RegisterMirror::valueOf(text), value);
    // A text that is not a number never stops the cycle; armed, it counts as the zero.
    f->armReady(Slide::Red, anna);
    f->cycle->OkBtn1Click();
    f->mirror->setInputText(In::T1, text);
    f->tick();
    // "1234" and "-5" keep the flag set. Every other row clears it, and no row stores a run, since
    // the clearing tick takes no time.
    QCOMPARE(f->cycle->NullaraVar(Slide::Red), value != 0);
    QCOMPARE(f->storedRunCount(), 0);
}

void TestLaneCycle::timerIntervalAfterFirstTick()
{
    QTimer timer;
    // The timer starts at FirstIntervalMs, and a single tick must switch it to IntervalMs.
    timer.setInterval(LaneCycle::FirstIntervalMs);
    f->cycle->setTimer(&timer);
    f->tick();
    QCOMPARE(timer.interval(), LaneCycle::IntervalMs);
}

void TestLaneCycle::readReply()
{
    // The cycle takes the client's reply events itself, once each.
    Q_EMIT f->plc->OnReadHoldingRegisters(f->plc.get(), {1234, 0, 1, 0, 6, 65535}, 6);
    const QStringList texts{"1234", "0", "1", "0", "6", "65535"};
    for (int i = 0; i < 6; ++i)
        QCOMPARE(f->mirror->inputText(In(i)), texts.at(i));
    Q_EMIT f->plc->OnWriteResult(f->plc.get(), QList<quint16>(131, 0), 0);
    // One InputOk for the read and one WriteOk for the write, in that order, and nothing more.
    QCOMPARE(f->memo, (QStringList{TimingTexts::InputOk, TimingTexts::WriteOk}));
}

void TestLaneCycle::databaseErrorWhileStoring()
{
    f->armReady(Slide::Red, anna);
    QString error;
    // Dropping the runs table makes the next store fail, while the rest of the tick still runs.
    QVERIFY(f->data->Connection->execute(QStringLiteral("DROP TABLE Csúszás"), &error));
    f->setTime(Slide::Red, 1234);
    // X1 = 4 should light the green lamp, which proves later steps of the same tick ran after the
    // failed store.
    f->mirror->setInputText(In::X1, QStringLiteral("4"));
    f->tick();
    QCOMPARE(f->answer(Slide::Red), 1);           // the PLC is not asked for that time again
    QVERIFY(f->cycle->lampLit(Lamp::ZoldLampa1)); // and the tick went on
    QCOMPARE(f->data->CsuszasT->state(), DataSet::State::Browse);
    // Not dropped: held, with why, and told in the memo; no box stops the race.
    RunRecorder *recorder = f->cycle->recorder();
    QCOMPARE(recorder->held().size(), 1);
    QCOMPARE(recorder->held().first().participantId, anna);
    QCOMPARE(RunRecorder::timeText(recorder->held().first()), QStringLiteral("12:340"));
    QVERIFY2(recorder->held().first().reason.contains(QStringLiteral("Csúszás")), qPrintable(recorder->held().first().reason));
    QVERIFY(f->memo.contains(TimingTexts::RunHeld.arg(TimingTexts::RedSlide, QStringLiteral("1 Anna"), QStringLiteral("12:340"),
                                                      recorder->held().first().reason)));
    // Further ticks and a pass through the event loop must raise no dialog for the held run.
    f->tick(3);
    QCoreApplication::processEvents();
    QCOMPARE(dialogs->calls().size(), 0);

    // With the table back, the held run is stored by the retry, and the next run after it.
    QSignalSpy stored(f->cycle.get(), &LaneCycle::runStored);
    QVERIFY(f->data->OpenTable(f->data->CsuszasT, &error));
    // QTRY keeps the event loop running until the recorder's retry stores the held run.
    QTRY_COMPARE(stored.size(), 1);
    QVERIFY(recorder->held().isEmpty());
    // Re-arm, then 0, then 1500: the next run is stored normally after the retried one.
    f->cycle->OkBtn1Click();
    f->setTime(Slide::Red, 0);
    f->tick();
    f->setTime(Slide::Red, 1500);
    f->tick();
    QCOMPARE(f->storedRunCount(), 2);
    QCOMPARE(f->runs(), (QStringList{QStringLiteral("%1 piros 12:340").arg(anna), QStringLiteral("%1 piros 15:000").arg(anna)}));
    // The ranking lists Anna once, with 12:340, the shorter of her two runs.
    QCOMPARE(StationFixture::ranking(f->data->Rangsor1T), QStringList{QStringLiteral("1 Anna 12:340")});
}

// --- against a PLC on the loopback address -------------------------------------------------------

namespace {

// A write reply (function 16) to the request that `request` holds.
QByteArray writeReplyFrame(const QByteArray &request)
{
    // Keeps the transaction and protocol identifiers (four bytes), sets the length to 6, and
    // copies unit, function, address and count from the request, as a Modbus TCP write reply
    // echoes them.
    return request.left(4) + QByteArray::fromHex("0006") + request.mid(6, 6);
}

// A read reply (function 3) with six register values.
QByteArray readReplyFrame(const QByteArray &request, const QList<quint16> &values)
{
    // Each value becomes two bytes, high byte first. The PDU is unit 0xff, function 3, a byte
    // count, then the data. The header copies the request's first four bytes and carries the PDU
    // length, so six values give a byte count of 12 and a length of 15.
    QByteArray data;
    for (quint16 v : values)
        data += char(v >> 8), data += char(v & 0xff);
    QByteArray pdu = QByteArray(1, char(0xff)) + char(3) + char(data.size()) + data;
    return request.left(4) + char(0) + char(pdu.size()) + pdu;
}

} // namespace

void TestLaneCycle::firstExchangeWritesZerosThenReads()
{
    FakePlc fake;
    QVERIFY(fake.listen());
    StationFixture g;
    // Input registers at 100, output registers at 200; badSettingReportedOnce restores these same
    // values as the good ones.
    QVERIFY(g.setUp(QStringLiteral("127.0.0.1"), 100, 200, fake.port()));
    g.tick(); // closed: connect
    QTRY_COMPARE(g.plc->State(), TraModBusTCPClient::SocketState::Connected);
    g.tick();
    QVERIFY(g.cycle->lampLit(Lamp::PortOpen));
    // The first exchange is a write of three zero registers at 200 (0xc8) under transaction 1, 19
    // bytes in all.
    QTRY_COMPARE(fake.received.toHex(' '), QByteArray("01 00 00 00 00 0d ff 10 00 c8 00 03 06 00 00 00 00 00 00"));
    g.tick(); // waiting for the reply: no exchange
    QCOMPARE(fake.received.size(), 19);
    fake.send(writeReplyFrame(fake.received));
    QTRY_VERIFY(!g.link->waitingForReply());
    QCOMPARE(g.memo.last(), TimingTexts::WriteOk);

    fake.received.clear();
    g.tick();
    // Then comes a read of six registers at 100 (0x64) under transaction 2.
    QTRY_COMPARE(fake.received.toHex(' '), QByteArray("02 00 00 00 00 06 ff 03 00 64 00 06"));
    // Third register 1 and fifth register 6 set the red error strip and the green lamp checked
    // after the next tick.
    fake.send(readReplyFrame(fake.received, {0, 0, 1, 0, 6, 0}));
    QTRY_COMPARE(g.memo.last(), TimingTexts::InputOk);
    g.tick();
    QCOMPARE(g.cycle->errorCaption(Slide::Red), TimingTexts::ErrorStrip);
    QVERIFY(g.cycle->lampLit(Lamp::ZoldLampa1));
    // The exchange alternates: after the read, a write goes out again under transaction 3.
    QTRY_COMPARE(fake.received.size(), 12 + 19); // then a write again
    QCOMPARE(fake.received.mid(12, 8).toHex(' '), QByteArray("03 00 00 00 00 0d ff 10"));
}

void TestLaneCycle::badSettingReportedOnce_data()
{
    QTest::addColumn<QString>("setting"); // InpAddr or OutAddr
    QTest::addColumn<qint64>("bad");
    QTest::addColumn<QString>("message");
    // 70000 and 65536 lie above the 16-bit register range and -1 lies below it; each is expected
    // to produce its own message exactly once.
    QTest::newRow("input address too high") << "InpAddr" << qint64(70000) << TimingTexts::BadInputAddress.arg(70000);
    QTest::newRow("input address negative") << "InpAddr" << qint64(-1) << TimingTexts::BadInputAddress.arg(-1);
    QTest::newRow("output address") << "OutAddr" << qint64(65536) << TimingTexts::BadOutputAddress.arg(65536);
}

void TestLaneCycle::badSettingReportedOnce()
{
    QFETCH(QString, setting);
    QFETCH(qint64, bad);
    QFETCH(QString, message);
    FakePlc fake;
    QVERIFY(fake.listen());
    StationFixture g;
    QVERIFY(g.setUp(QStringLiteral("127.0.0.1"), 100, 200, fake.port()));
    // A bad input address leaves only writes (function 16) to serve, and a bad output address
    // leaves only reads (function 3).
    const bool badIsRead = setting == QLatin1String("InpAddr");
    auto set = [&](qint64 value) {
        g.data->SettingsT->edit();
        g.data->SettingsT->setValue(setting, value);
        QVERIFY(g.data->SettingsT->post());
    };
    set(bad);
    g.tick();
    QTRY_COMPARE(g.plc->State(), TraModBusTCPClient::SocketState::Connected);

    // The good direction is served every other tick, the bad one is reported once.
    auto serve = [&](int ticks, bool onlyGood = true) {
        // Counts answered requests over the given ticks, skipping ticks that send nothing. The
        // return values -1, -2 and -3 name the wait or check that failed, so a failing QCOMPARE
        // shows where.
        int replies = 0;
        for (int i = 0; i < ticks; ++i) {
            const qsizetype before = fake.received.size();
            g.tick();
            if (!g.link->waitingForReply())
                continue;
            if (!QTest::qWaitFor([&] { return fake.received.size() > before; }))
                return -1;
            const QByteArray request = fake.received.mid(before);
            // Byte 7, just after the seven-byte header, is the function code.
            if (onlyGood && int(request.at(7)) != (badIsRead ? 16 : 3))
                return -2;
            fake.send(request.at(7) == 3 ? readReplyFrame(request, {0, 0, 0, 0, 0, 0}) : writeReplyFrame(request));
            if (!QTest::qWaitFor([&] { return !g.link->waitingForReply(); }))
                return -3;
            ++replies;
        }
        return replies;
    };
    // Eight ticks give four answered requests, all of the good kind, because the bad direction's
    // turn passes without a request.
    QCOMPARE(serve(8), 4);
    QTRY_COMPARE(dialogs->texts(), QStringList{message});

    // Another bad value is a new problem and is reported; a good one ends it silently.
    set(bad * 2);
    QCOMPARE(serve(4), 2);
    QTRY_COMPARE(dialogs->calls().size(), 2);
    set(badIsRead ? 100 : 200);
    // With the good value restored, four ticks bring four requests of both kinds, and no third
    // dialog follows.
    QCOMPARE(serve(4, false), 4); // both directions again
    QCoreApplication::processEvents();
    QCOMPARE(dialogs->calls().size(), 2);
}

void TestLaneCycle::linkLostKeepsStateAndStoresOnce()
{
    FakePlc fake;
    QVERIFY(fake.listen());
    StationFixture g;
    QVERIFY(g.setUp(QStringLiteral("127.0.0.1"), 100, 200, fake.port()));
    const int id = g.addParticipant(7, QStringLiteral("Cili"));
    g.armReady(Slide::Red, id);
    // The slide is armed with the flag cleared; the yellow error and the red lamp are set before
    // the link is lost.
    QVERIFY(!g.cycle->NullaraVar(Slide::Red));
    g.mirror->setInputText(In::H2, QStringLiteral("1"));
    g.mirror->setInputText(In::X1, QStringLiteral("2"));
    QTRY_COMPARE(g.plc->State(), TraModBusTCPClient::SocketState::Connected);
    g.tick();
    QTRY_VERIFY(fake.received.size() > 0);

    // The PLC goes away: the last values stay, the lamps and strips keep showing them.
    fake.closePeer();
    QTRY_COMPARE(g.plc->State(), TraModBusTCPClient::SocketState::Closed);
    // With nothing listening, the five ticks that follow run without a link.
    fake.stopListening();
    g.tick(5);
    QVERIFY(!g.cycle->lampLit(Lamp::PortOpen));
    QVERIFY(g.cycle->lampLit(Lamp::PirosLampa1));
    QCOMPARE(g.cycle->errorCaption(Slide::Yellow), TimingTexts::ErrorStrip);
    // The answer stays at 2 and nothing is stored while disconnected.
    QCOMPARE(g.answer(Slide::Red), 2);
    QCOMPARE(g.storedRunCount(), 0);

    // Back again: the run's time arrives in a read and is stored once.
    QVERIFY(fake.listen());
    // The Ip setting is posted again, and the link is pointed at the port of the new listener.
    g.data->SettingsT->edit();
    g.data->SettingsT->setValue(QStringLiteral("Ip"), QStringLiteral("127.0.0.1"));
    QVERIFY(g.data->SettingsT->post());
    g.link->setPort(fake.port());
    // Each tick that finds the socket closed tries again.
    QTRY_VERIFY((g.tick(), g.plc->State() == TraModBusTCPClient::SocketState::Connected));
    bool answered = false;
    // Up to six ticks: reads are answered with T1 = 1234 and writes are echoed. The loop ends at
    // the first write whose first register (bytes 13 and 14) holds 1.
    for (int i = 0; i < 6 && !answered; ++i) {
        fake.received.clear();
        g.tick();
        QTRY_VERIFY(!fake.received.isEmpty());
        const QByteArray request = fake.received;
        if (request.at(7) == 3) {
            fake.send(readReplyFrame(request, {1234, 0, 0, 0, 0, 0}));
            QTRY_COMPARE(g.mirror->input(In::T1), 1234);
        } else {
            answered = request.mid(13, 2) == QByteArray::fromHex("0001");
            fake.send(writeReplyFrame(request));
        }
        QTRY_VERIFY(!g.link->waitingForReply());
    }
    QVERIFY(answered); // the PLC was told the time was taken
    // Later ticks keep the count at one stored run.
    g.tick(3);
    QCOMPARE(g.storedRunCount(), 1);
    QCOMPARE(g.runs(), QStringList{QStringLiteral("%1 piros 12:340").arg(id)});
}

void TestLaneCycle::malformedReadReplyTakesNoTime_data()
{
    // What follows the transaction identifier. Each of these would put 0 into T1 if missing registers
    // were taken as zeros or a frame were cut short, and the 0 would let the stale time through.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("reconnects"); // the stream was out of step: the connection is rebuilt
    // Each body follows the two-byte transaction id: protocol 0000, length, unit FF, function 03,
    // byte count, then data. The first four rows disagree between length and byte count; the last
    // two frame consistently but carry the wrong number of registers.
    QTest::newRow("byte count 12, four data bytes") << QByteArray::fromHex("0000 0007 FF 03 0C 0000 0000") << true;
    QTest::newRow("byte count 12, length for four bytes, the rest following")
        << QByteArray::fromHex("0000 0007 FF 03 0C 0000 0000 0000 0000 0000 0000") << true;
    QTest::newRow("byte count 14, length for twelve bytes")
        << QByteArray::fromHex("0000 000F FF 03 0E 0000 0000 0000 0000 0000 0000") << true;
    QTest::newRow("byte count 14, length for twelve bytes, the rest following")
        << QByteArray::fromHex("0000 000F FF 03 0E 0000 0000 0000 0000 0000 0000 0000") << true;
    QTest::newRow("seven registers for six") << QByteArray::fromHex("0000 0011 FF 03 0E 0000 0000 0000 0000 0000 0000 0000")
                                             << false;
    QTest::newRow("five registers for six") << QByteArray::fromHex("0000 000D FF 03 0A 0000 0000 0000 0000 0000") << false;
}

// An armed slide whose time register still holds the previous run's time: a malformed read reply in
// between must not count as the PLC showing 0, so the old time is never stored as a new run.
void TestLaneCycle::malformedReadReplyTakesNoTime()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, reconnects);
    FakePlc fake;
    QVERIFY(fake.listen());
    StationFixture g;
    QVERIFY(g.setUp(QStringLiteral("127.0.0.1"), 100, 200, fake.port()));
    const int id = g.addParticipant(7, QStringLiteral("Cili"));
    g.cycle->VersenyVanBtnClick(true);
    g.choose(Slide::Red, id);
    // Armed with arm, then 1234 is set, so the slide waits over a stale time exactly as in
    // armedWithStaleTimeWaitsForZero.
    g.cycle->arm(Slide::Red);
    g.setTime(Slide::Red, 1234);
    QStringList t1Seen;
    // Collects every text T1 takes, so the test can show that no malformed reply ever changed it.
    connect(g.mirror.get(), &RegisterMirror::inputChanged, this, [&](RegisterMirror::Input input, const QString &text) {
        if (input == In::T1)
            t1Seen << text;
    });

    // The PLC: every write echoed; the first read answered with the malformed reply, the reads after
    // it with the values `next` gives.
    bool malformedSent = false;
    int goodReads = 0;
    // Runs up to 60 rounds. While the socket is closed it ticks until reconnected; otherwise it
    // ticks once and, if a request went out, waits for at least a 12-byte frame and answers it by
    // its function code. goodReads is shared by both calls.
    auto serve = [&](const std::function<QList<quint16>(int)> &next, int reads) {
        for (int round = 0; round < 60 && goodReads < reads; ++round) {
            if (g.plc->State() != TraModBusTCPClient::SocketState::Connected) {
                if (!QTest::qWaitFor([&] { g.tick(); return g.plc->State() == TraModBusTCPClient::SocketState::Connected; }))
                    return false;
                continue;
            }
            fake.received.clear();
            g.tick();
            if (!g.link->waitingForReply())
                continue;
            if (!QTest::qWaitFor([&] { return fake.received.size() >= 12; }))
                return false;
            const QByteArray request = fake.received;
            if (request.at(7) == 16)
                fake.send(writeReplyFrame(request));
            else if (!malformedSent) {
                // The request's transaction id, followed by the row's body.
                fake.send(request.left(2) + body);
                malformedSent = true;
            } else
                fake.send(readReplyFrame(request, next(goodReads++)));
            if (!QTest::qWaitFor([&] { return !g.link->waitingForReply(); }))
                return false;
        }
        return goodReads >= reads;
    };
    // The three good reads carry the 1234 already in T1, so the flag stays set and nothing is
    // taken.
    QVERIFY(serve([](int) { return QList<quint16>{1234, 0, 0, 0, 0, 0}; }, 3));
    g.tick(2);
    QVERIFY(malformedSent);
    // The four mismatched framings make the station drop and rebuild the connection; the two with
    // a wrong register count do not.
    QCOMPARE(fake.connections, reconnects ? 2 : 1);
    QCOMPARE(t1Seen, QStringList()); // the field never showed anything the PLC did not send
    QVERIFY(g.cycle->NullaraVar(Slide::Red));
    QCOMPARE(g.storedRunCount(), 0);
    // Three InputOk lines, one per good read and none for the malformed one.
    QCOMPARE(g.memo.count(TimingTexts::InputOk), 3);

    // The PLC then shows 0 and a real run: that one is stored, once.
    QVERIFY(serve([](int n) { return QList<quint16>{quint16(n < 4 ? 0 : 1500), 0, 0, 0, 0, 0}; }, 6));
    g.tick(2);
    // The run is stored once, although the second 1500 read also arrived.
    QCOMPARE(g.runs(), QStringList{QStringLiteral("%1 piros 15:000").arg(id)});
}

QTEST_MAIN(TestLaneCycle)
#include "tst_lanecycle.moc"
