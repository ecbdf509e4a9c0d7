// The live state's JSON: what each slide shows (runner, time as the station shows it, error flag,
// armed), the rankings with places, the runs newest first, the archive; that it follows the data sets
// whoever changes them; that changes within one turn are one change, built once and only when asked.

#include "../timing/StationFixture.h"

#include "LiveState.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// Each test gets a fresh StationFixture and a LiveState over its data, mirror and link, made in
// init() and torn down in cleanup().
class TestLiveState : public QObject
{
    Q_OBJECT

    std::unique_ptr<StationFixture> f;
    std::unique_ptr<LiveState> state;
    using Topic = LiveState::Topic;
    using Slide = LaneCycle::Slide;

    // JSON that does not parse gives an empty object, so a lookup on it reads as an undefined
    // value rather than failing.
    QJsonObject json(Topic topic) { return QJsonDocument::fromJson(state->json(topic)).object(); }
    // Index 0 is the red slide and 1 the yellow one, matching the order the empty-station test
    // checks.
    QJsonObject slide(int index) { return json(Topic::State).value(QStringLiteral("slides")).toArray().at(index).toObject(); }
    QJsonArray runs() { return json(Topic::Runs).value(QStringLiteral("runs")).toArray(); }
    // Lets the queued change notices of this turn go out.
    static void settle() { QCoreApplication::processEvents(); }

    // A run as the cycle stores it: chosen, armed, zero seen, the time taken.
    void run(Slide slide, int participantId, int hundredths)
    {
        f->armReady(slide, participantId);
        f->setTime(slide, hundredths);
        // The tick is what stores the run; until then the time is only set.
        f->tick();
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<StationFixture>();
        QVERIFY(f->setUp());
        state = std::make_unique<LiveState>(f->data.get(), f->mirror.get(), f->link.get());
    }
    void cleanup()
    {
        // The state is released first because it was built on pointers owned by the fixture.
        state.reset();
        f.reset();
    }

    void emptyStationShowsEmptySlides()
    {
        // With no runs and no PLC link, both slides exist but are empty; timeMs is null rather
        // than 0.
        const QJsonObject s = json(Topic::State);
        QCOMPARE(s.value(QStringLiteral("plcOk")), QJsonValue(false));
        const QJsonArray slides = s.value(QStringLiteral("slides")).toArray();
        QCOMPARE(slides.size(), 2);
        QCOMPARE(slides.at(0)[QStringLiteral("slide")].toString(), QStringLiteral("piros"));
        QCOMPARE(slides.at(1)[QStringLiteral("slide")].toString(), QStringLiteral("sárga"));
        for (const QJsonValue &lane : slides) {
            QCOMPARE(lane[QStringLiteral("startNumber")].toString(), QString());
            QCOMPARE(lane[QStringLiteral("time")].toString(), QString());
            QVERIFY(lane[QStringLiteral("timeMs")].isNull());
            QCOMPARE(lane[QStringLiteral("error")].toBool(), false);
            QCOMPARE(lane[QStringLiteral("armed")].toBool(), false);
            QVERIFY(lane[QStringLiteral("ranking")].toArray().isEmpty());
        }
        QVERIFY(runs().isEmpty());
    }

    // Each row gives the slide index, the time in hundredths and the text shown: 1234 becomes
    // 12:340 (seconds, then three-digit milliseconds), 5 becomes 00:050 with seconds padded to two
    // digits, and 6234 (62.34 s) becomes 1:02:340, with minutes added only from one minute upward.
    void storedRunShowsOnItsSlide_data()
    {
        QTest::addColumn<int>("slide");
        QTest::addColumn<int>("hundredths");
        QTest::addColumn<QString>("shown");
        QTest::newRow("red, 12.34 s") << 0 << 1234 << QStringLiteral("12:340");
        QTest::newRow("yellow, 0.05 s") << 1 << 5 << QStringLiteral("00:050");
        QTest::newRow("red, a minute and more keeps its minutes") << 0 << 6234 << QStringLiteral("1:02:340");
    }
    void storedRunShowsOnItsSlide()
    {
        QFETCH(int, slide);
        QFETCH(int, hundredths);
        QFETCH(QString, shown);
        const int anna = f->addParticipant(7, QStringLiteral("Kiss Anna"));
        run(Slide(slide), anna, hundredths);

        const QJsonObject lane = this->slide(slide);
        QCOMPARE(lane[QStringLiteral("startNumber")].toString(), QStringLiteral("7"));
        QCOMPARE(lane[QStringLiteral("name")].toString(), QStringLiteral("Kiss Anna"));
        QCOMPARE(lane[QStringLiteral("time")].toString(), shown);
        // timeMs is the hundredths times ten, e.g. 1234 gives 12340.
        QCOMPARE(lane[QStringLiteral("timeMs")].toInteger(), qint64(hundredths) * 10);
        QCOMPARE(lane[QStringLiteral("armed")].toBool(), false); // the time has been taken
        const QJsonArray ranking = lane[QStringLiteral("ranking")].toArray();
        QCOMPARE(ranking.size(), 1);
        QCOMPARE(ranking.at(0)[QStringLiteral("place")].toInt(), 1);
        QCOMPARE(ranking.at(0)[QStringLiteral("time")].toString(), shown);
        // 1 - slide picks the other slide, whose ranking must stay empty.
        QVERIFY(this->slide(1 - slide)[QStringLiteral("ranking")].toArray().isEmpty());

        const QJsonArray all = runs();
        QCOMPARE(all.size(), 1);
        QCOMPARE(all.at(0)[QStringLiteral("slide")].toString(), slide == 0 ? QStringLiteral("piros") : QStringLiteral("sárga"));
        QCOMPARE(all.at(0)[QStringLiteral("time")].toString(), shown);
        QCOMPARE(all.at(0)[QStringLiteral("name")].toString(), QStringLiteral("Kiss Anna"));
    }

    // Four red runs: the participant with two runs appears in the ranking once, with the better
    // 11.00 s, ahead of 12.00 s and 18.00 s, while runs() lists all four.
    void rankingHasPlacesBestFirst()
    {
        const int a = f->addParticipant(1, QStringLiteral("Első"));
        const int b = f->addParticipant(2, QStringLiteral("Második"));
        const int c = f->addParticipant(3, QStringLiteral("Harmadik"));
        run(Slide::Red, a, 1500);
        run(Slide::Red, b, 1200);
        run(Slide::Red, c, 1800);
        run(Slide::Red, a, 1100); // a faster run moves the participant up
        const QJsonArray ranking = slide(0)[QStringLiteral("ranking")].toArray();
        QStringList rows;
        for (const QJsonValue &row : ranking)
            rows << QStringLiteral("%1 %2 %3").arg(row[QStringLiteral("place")].toInt()).arg(row[QStringLiteral("name")].toString(),
                                                                                        row[QStringLiteral("time")].toString());
        QCOMPARE(rows, (QStringList{QStringLiteral("1 Első 11:000"), QStringLiteral("2 Második 12:000"),
                                    QStringLiteral("3 Harmadik 18:000")}));
        // Every run of the day, newest first.
        QStringList times;
        for (const QJsonValue &r : runs())
            times << r[QStringLiteral("time")].toString();
        // Newest first is the reverse of the run order: 11.00, 18.00, 12.00, 15.00.
        QCOMPARE(times, (QStringList{QStringLiteral("11:000"), QStringLiteral("18:000"), QStringLiteral("12:000"),
                                     QStringLiteral("15:000")}));
    }

    void errorFlagArmingAndLinkFollowTheStation()
    {
        const int anna = f->addParticipant(7, QStringLiteral("Kiss Anna"));
        // Setting input H2 raises the error flag on slide 1 only.
        f->mirror->setInputText(RegisterMirror::Input::H2, QStringLiteral("3"));
        QCOMPARE(slide(1)[QStringLiteral("error")].toBool(), true);
        QCOMPARE(slide(0)[QStringLiteral("error")].toBool(), false);

        // With VersenyVanBtnClick(true) in effect, choosing shows the start number while armed
        // stays false until arm(); VersenyVanBtnClick(false) clears armed again.
        f->cycle->VersenyVanBtnClick(true);
        f->choose(Slide::Red, anna);
        QCOMPARE(slide(0)[QStringLiteral("startNumber")].toString(), QStringLiteral("7")); // chosen, not yet armed
        QCOMPARE(slide(0)[QStringLiteral("armed")].toBool(), false);
        f->cycle->arm(Slide::Red);
        QCOMPARE(slide(0)[QStringLiteral("armed")].toBool(), true);
        f->cycle->VersenyVanBtnClick(false);
        QCOMPARE(slide(0)[QStringLiteral("armed")].toBool(), false);

        // The link's signal is emitted directly here, and plcOk follows it both ways.
        Q_EMIT f->link->handlePlcChanged(true);
        QCOMPARE(json(Topic::State)[QStringLiteral("plcOk")].toBool(), true);
        Q_EMIT f->link->handlePlcChanged(false);
        QCOMPARE(json(Topic::State)[QStringLiteral("plcOk")].toBool(), false);
    }

    void followsChangesMadeOutsideTheCycle()
    {
        // Corrections and renames change the data sets without the cycle: the JSON follows them too.
        const int anna = f->addParticipant(7, QStringLiteral("Kiss Anna"));
        run(Slide::Red, anna, 1234);
        run(Slide::Red, anna, 1500);
        QCOMPARE(runs().size(), 2);

        DataSet *participants = f->data->CsuszokT;
        // Renaming through the participants' data set alone updates both the ranking row and the
        // run row.
        QVERIFY(participants->locate(QStringLiteral("CsuszoID"), anna));
        QVERIFY(participants->edit());
        QVERIFY(participants->setValue(QStringLiteral("Név"), QStringLiteral("Kiss Anna Mária")));
        QVERIFY(participants->post());
        QCOMPARE(slide(0)[QStringLiteral("ranking")].toArray().at(0)[QStringLiteral("name")].toString(),
                 QStringLiteral("Kiss Anna Mária"));
        QCOMPARE(runs().at(0)[QStringLiteral("name")].toString(), QStringLiteral("Kiss Anna Mária"));

        DataSet *all = f->data->CsuszasT;
        // After the 12.34 s run is deleted and Rangsor1T is requeried, one run remains and 15.00 s
        // becomes the ranking's time.
        QVERIFY(all->locate(QStringLiteral("Idő"), RaceTime::fromHundredths(1234)));
        QVERIFY(all->remove());
        QVERIFY(f->data->Rangsor1T->requery());
        QCOMPARE(runs().size(), 1);
        QCOMPARE(slide(0)[QStringLiteral("ranking")].toArray().at(0)[QStringLiteral("time")].toString(), QStringLiteral("15:000"));
    }

    void changesOfOneTurnAreOneChangeBuiltOnce()
    {
        const int anna = f->addParticipant(7, QStringLiteral("Kiss Anna"));
        // armReady and settle run before the spy exists, so their notices are already out and only
        // the tick's are counted.
        f->armReady(Slide::Red, anna);
        settle();
        QSignalSpy changed(state.get(), &LiveState::changed);
        const int stateBuilds = state->buildCount(Topic::State);
        const int runBuilds = state->buildCount(Topic::Runs);

        // One tick stores a run: the record, the run row, the ranking, the handshake all change.
        f->setTime(Slide::Red, 1234);
        f->tick();
        QCOMPARE(changed.count(), 0); // not inside the tick
        settle();
        QList<Topic> topics;
        // std::as_const keeps the range-for from detaching the spy's list of signal arguments.
        for (const QList<QVariant> &args : std::as_const(changed))
            topics << args.at(0).value<Topic>();
        // The several data changes of one tick give exactly one notice per topic once the event
        // loop runs.
        QCOMPARE(topics.count(Topic::State), 1);
        QCOMPARE(topics.count(Topic::Runs), 1);
        // Nothing is built until someone asks; then once, however often it is asked.
        QCOMPARE(state->buildCount(Topic::State), stateBuilds);
        QCOMPARE(state->buildCount(Topic::Runs), runBuilds);
        // Building on demand does not raise the version, and message() and json() share the one
        // build.
        const quint64 before = state->version(Topic::State);
        state->message(Topic::State);
        state->json(Topic::State);
        QCOMPARE(state->buildCount(Topic::State), stateBuilds + 1);
        QCOMPARE(state->version(Topic::State), before);
        // message() wraps the JSON in an envelope that starts with the topic's name and its
        // version.
        QVERIFY(state->message(Topic::State).startsWith("{\"topic\":\"allapot\",\"version\":"));
    }

    // An edit followed by cancel leaves the version as it was, while one input change raises it by
    // exactly one.
    void versionCountsOnlyRealChanges()
    {
        const quint64 first = state->version(Topic::State);
        // A record going into edit state and back changes nothing a page shows.
        QVERIFY(f->data->Mem1T->edit());
        f->data->Mem1T->cancel();
        QCOMPARE(state->version(Topic::State), first);
        f->mirror->setInputText(RegisterMirror::Input::H1, QStringLiteral("1"));
        QCOMPARE(state->version(Topic::State), first + 1);
    }

    // The name comes back from both topics exactly as stored after the JSON round trip, neither
    // altered nor dropped.
    void hostileNameStaysText()
    {
        const QString hostile = QStringLiteral("<img src=x onerror=alert(1)>\"'&\\");
        const int id = f->addParticipant(13, hostile);
        run(Slide::Yellow, id, 999);
        QCOMPARE(slide(1)[QStringLiteral("name")].toString(), hostile);
        QCOMPARE(runs().at(0)[QStringLiteral("name")].toString(), hostile);
    }

    void archiveListsRacesAndResultsWithPlaces()
    {
        // Before any race exists, the first id is unknown and its JSON is empty.
        QVERIFY(!state->hasRace(1));
        QVERIFY(state->raceJson(1).isEmpty());
        DataSet *races = f->data->VersenyT;
        QVERIFY(races->append() && races->setValue(QStringLiteral("Verseny"), QStringLiteral("Tavaszi kupa"))
                && races->setValue(QStringLiteral("Időpont"), QDateTime(QDate(2026, 4, 18), QTime(15, 30)))
                && races->setValue(QStringLiteral("Megjegyzés"), QStringLiteral("napos idő")) && races->post());
        const qint64 id = races->value(QStringLiteral("VersenyID")).toLongLong();
        DataSet *results = f->data->IndulokT;
        // Results are appended with place 2 before place 1 on red, so getting the place-1 row
        // first shows the output is not in insertion order.
        const struct
        {
            int place;
            const char *name;
            int hundredths;
            QString slide;
        } rows[] = {{2, "Béla", 1300, Texts::SlideRed}, {1, "Anna", 1200, Texts::SlideRed}, {1, "Cili", 1400, Texts::SlideYellow}};
        for (const auto &r : rows)
            QVERIFY(results->append() && results->setValue(QStringLiteral("VersenyID"), id)
                    && results->setValue(QStringLiteral("Helyezés"), r.place)
                    && results->setValue(QStringLiteral("Név"), QString::fromUtf8(r.name))
                    && results->setValue(QStringLiteral("Idő"), RaceTime::fromHundredths(r.hundredths))
                    && results->setValue(QStringLiteral("Rajtszám"), QString::number(r.place * 10))
                    && results->setValue(QStringLiteral("Lejtra"), r.slide) && results->post());

        const QJsonArray list = json(Topic::Archive)[QStringLiteral("races")].toArray();
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.at(0)[QStringLiteral("id")].toInteger(), id);
        QCOMPARE(list.at(0)[QStringLiteral("name")].toString(), QStringLiteral("Tavaszi kupa"));
        // The date text is year.month.day. followed by hours:minutes:seconds.
        QCOMPARE(list.at(0)[QStringLiteral("date")].toString(), QStringLiteral("2026.04.18. 15:30:00"));
        QCOMPARE(list.at(0)[QStringLiteral("remark")].toString(), QStringLiteral("napos idő"));

        QVERIFY(state->hasRace(id));
        QVERIFY(!state->hasRace(id + 1));
        const QJsonObject race = QJsonDocument::fromJson(state->raceJson(id)).object();
        const QJsonArray slides = race[QStringLiteral("slides")].toArray();
        QCOMPARE(slides.size(), 2);
        const QJsonArray red = slides.at(0)[QStringLiteral("results")].toArray();
        QCOMPARE(red.size(), 2);
        QCOMPARE(red.at(0)[QStringLiteral("place")].toInt(), 1);
        QCOMPARE(red.at(0)[QStringLiteral("name")].toString(), QStringLiteral("Anna"));
        QCOMPARE(red.at(0)[QStringLiteral("time")].toString(), QStringLiteral("12:000"));
        QCOMPARE(red.at(1)[QStringLiteral("startNumber")].toString(), QStringLiteral("20"));
        QCOMPARE(slides.at(1)[QStringLiteral("slide")].toString(), QStringLiteral("sárga"));
        QCOMPARE(slides.at(1)[QStringLiteral("results")].toArray().at(0)[QStringLiteral("name")].toString(), QStringLiteral("Cili"));
        // An id with no race gives empty JSON, just like the empty archive earlier.
        QVERIFY(state->raceJson(id + 1).isEmpty());
    }

    // After a stored run, no topic's message contains the database password, the InpAddr key or
    // the database file name.
    void nothingOfTheSettingsOrPasswordIsInAnyTopic()
    {
        const int anna = f->addParticipant(7, QStringLiteral("Kiss Anna"));
        run(Slide::Red, anna, 1234);
        for (Topic topic : {Topic::State, Topic::Runs, Topic::Archive}) {
            const QByteArray bytes = state->message(topic);
            QVERIFY(!bytes.contains(Texts::DatabasePassword.toUtf8()));
            QVERIFY(!bytes.contains("InpAddr"));
            QVERIFY(!bytes.contains("Lejtra.mdb"));
        }
    }
};

QTEST_GUILESS_MAIN(TestLiveState)
#include "tst_livestate.moc"
