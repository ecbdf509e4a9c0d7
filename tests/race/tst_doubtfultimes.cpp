#include "../timing/StationFixture.h"

#include "Corrections.h"
#include "DoubtfulSettings.h"
#include "RaceTexts.h"
#include "RunRecorder.h"
#include "ScriptedDialogs.h"

#include <QLineEdit>
#include <QTest>

// Doubtful times through the lane cycle: a time below the slide's shortest plausible time is taken
// (the PLC gets its handshake), kept among the corrections and out of the runs and the ranking, noted
// in the memo, then accepted or rejected; times at the minimum, on the other slide or without a
// minimum are runs as always. And the settings page's fields that set the minimum.
class TestDoubtfulTimes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void timeBelowTheMinimumIsHeld_data();
    void timeBelowTheMinimumIsHeld();
    void heldThenSettled_data();
    void heldThenSettled();
    void lockedDatabaseCostsTheTickAMomentOnly();
    void minimumFieldsStoreHundredths();

private:
    void setMinimum(const QString &field, const QVariant &hundredths);

    std::unique_ptr<StationFixture> f;
    std::unique_ptr<Corrections> m_corrections;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    int m_anna = 0;
};

void TestDoubtfulTimes::init()
{
    f = std::make_unique<StationFixture>();
    QVERIFY(f->setUp());
    QVERIFY(f->data->JavitasokT->isActive());
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_corrections = std::make_unique<Corrections>(f->data.get());
    Corrections *corrections = m_corrections.get();
    f->cycle->setDoubtfulHold([corrections](const QString &slide, int participant, const QDateTime &time) {
        return corrections->holdDoubtful(slide, participant, time);
    });
    QObject::connect(m_corrections.get(), &Corrections::memoLine, [this](const QString &line) { f->memo << line; });
    m_anna = f->addParticipant(7, QStringLiteral("Kiss Anna"));
}

void TestDoubtfulTimes::cleanup()
{
    m_corrections.reset();
    m_dialogs.reset();
    f.reset();
}

void TestDoubtfulTimes::setMinimum(const QString &field, const QVariant &hundredths)
{
    DataSet *s = f->data->SettingsT;
    QVERIFY(s->edit() && s->setValue(field, hundredths) && s->post());
}

void TestDoubtfulTimes::timeBelowTheMinimumIsHeld_data()
{
    QTest::addColumn<QVariant>("redMinimum");
    QTest::addColumn<int>("slide"); // 1 red, 2 yellow
    QTest::addColumn<int>("time");
    QTest::addColumn<bool>("held");
    QTest::newRow("below the minimum") << QVariant(500) << 1 << 499 << true;
    QTest::newRow("a glitch of one hundredth") << QVariant(500) << 1 << 1 << true;
    QTest::newRow("at the minimum") << QVariant(500) << 1 << 500 << false;
    QTest::newRow("above it") << QVariant(500) << 1 << 1234 << false;
    QTest::newRow("other slide, no minimum of its own") << QVariant(500) << 2 << 100 << false;
    QTest::newRow("no minimum") << QVariant() << 1 << 1 << false;
}

void TestDoubtfulTimes::timeBelowTheMinimumIsHeld()
{
    QFETCH(QVariant, redMinimum);
    QFETCH(int, slide);
    QFETCH(int, time);
    QFETCH(bool, held);
    setMinimum(Texts::MinTimeRed, redMinimum);
    const auto lane = slide == 1 ? StationFixture::Slide::Red : StationFixture::Slide::Yellow;
    f->armReady(lane, m_anna);
    f->memo.clear();
    f->setTime(lane, time);
    f->tick();

    // Taken either way: the next write tells the PLC, and the slide shows who made what.
    QCOMPARE(f->answer(lane), 1);
    QCOMPARE(f->record(lane)->text(StationFixture::timeField(lane)), RaceTime::toText(RaceTime::fromHundredths(time)));
    DataSet *ranking = slide == 1 ? static_cast<DataSet *>(f->data->Rangsor1T) : f->data->Rangsor2T;
    if (held) {
        QCOMPARE(f->storedRunCount(), 0);
        QVERIFY(f->runs().isEmpty());
        QVERIFY(StationFixture::ranking(ranking).isEmpty());
        QCOMPARE(m_corrections->pendingDoubtful().size(), 1);
        QCOMPARE(f->data->JavitasokT->text(Texts::Corrections::Action), RaceTexts::ActionDoubtful);
        QCOMPARE(f->memo.size(), 1);
        QVERIFY2(f->memo.first().startsWith(QStringLiteral("Kétes idő: piros lejtő, ")), qPrintable(f->memo.first()));
    } else {
        QCOMPARE(f->storedRunCount(), 1);
        QCOMPARE(StationFixture::ranking(ranking).size(), 1);
        QVERIFY(m_corrections->pendingDoubtful().isEmpty());
        QVERIFY(f->memo.filter(QStringLiteral("Kétes")).isEmpty());
    }
    // The held time is not taken again in later ticks.
    f->tick(3);
    QCOMPARE(f->storedRunCount() + int(m_corrections->pendingDoubtful().size()), 1);
}

void TestDoubtfulTimes::heldThenSettled_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("Elfogad") << true;
    QTest::newRow("Elvet") << false;
}

void TestDoubtfulTimes::heldThenSettled()
{
    QFETCH(bool, accept);
    using Slide = StationFixture::Slide;
    setMinimum(Texts::MinTimeYellow, 300);
    const int bela = f->addParticipant(8, QStringLiteral("Nagy Béla"));
    // A proper run first, then a glitch on the same slide.
    f->armReady(Slide::Yellow, bela);
    f->setTime(Slide::Yellow, 2000);
    f->tick();
    f->armReady(Slide::Yellow, m_anna);
    f->setTime(Slide::Yellow, 250);
    f->tick();
    QCOMPARE(StationFixture::ranking(f->data->Rangsor2T), QStringList{QStringLiteral("8 Nagy Béla 20:000")});
    const QList<Corrections::Doubtful> pending = m_corrections->pendingDoubtful();
    QCOMPARE(pending.size(), 1);

    QString error;
    if (accept) {
        QVERIFY2(m_corrections->accept(pending.first().id, QString(), &error), qPrintable(error));
        QCOMPARE(StationFixture::ranking(f->data->Rangsor2T),
                 (QStringList{QStringLiteral("7 Kiss Anna 02:500"), QStringLiteral("8 Nagy Béla 20:000")}));
        QCOMPARE(f->storedRunCount(), 2);
        QCOMPARE(f->data->Mem2T->text(QStringLiteral("Ido2")), QStringLiteral("02:500"));
    } else {
        QVERIFY2(m_corrections->reject(pending.first().id, QStringLiteral("érzékelő"), &error), qPrintable(error));
        QCOMPARE(StationFixture::ranking(f->data->Rangsor2T), QStringList{QStringLiteral("8 Nagy Béla 20:000")});
        QCOMPARE(f->storedRunCount(), 1);
        QCOMPARE(f->data->Mem2T->text(QStringLiteral("Ido2")), QString());
        QCOMPARE(f->data->Mem2T->value(QStringLiteral("Csuszo2ID")).toInt(), m_anna);
    }
    QVERIFY(m_corrections->pendingDoubtful().isEmpty());
    // The cycle goes on as before.
    f->armReady(Slide::Yellow, m_anna);
    f->setTime(Slide::Yellow, 1900);
    f->tick();
    QCOMPARE(StationFixture::ranking(f->data->Rangsor2T).first(),
             accept ? QStringLiteral("7 Kiss Anna 02:500") : QStringLiteral("7 Kiss Anna 19:000"));
}

// Another program holds the database's write lock when a doubtful time comes: holding it aside waits
// no longer than storing a run does (the tick must not stand still for seconds), and the time is not
// lost: it is held with the runs the database has not taken yet, and stored once the lock goes.
void TestDoubtfulTimes::lockedDatabaseCostsTheTickAMomentOnly()
{
    using Slide = StationFixture::Slide;
    setMinimum(Texts::MinTimeRed, 500);
    Corrections *corrections = m_corrections.get();
    Engine *connection = f->data->Connection;
    int waitWhileHeld = -1;
    f->cycle->setDoubtfulHold([&](const QString &slide, int participant, const QDateTime &time) {
        waitWhileHeld = connection->busyTimeout();
        return corrections->holdDoubtful(slide, participant, time);
    });
    f->armReady(Slide::Red, m_anna);
    f->memo.clear();

    Engine other;
    other.setConnectionString(connection->connectionString());
    QString error;
    QVERIFY2(other.open(&error) && other.execute(QStringLiteral("BEGIN EXCLUSIVE"), &error), qPrintable(error));
    f->setTime(Slide::Red, 321);
    f->tick();
    QCOMPARE(waitWhileHeld, RunRecorder::QuickWaitMs);
    QCOMPARE(connection->busyTimeout(), Engine::DefaultBusyTimeoutMs);
    QCOMPARE(f->answer(Slide::Red), 1);
    QVERIFY(m_corrections->pendingDoubtful().isEmpty());
    QCOMPARE(f->cycle->recorder()->held().size(), 1);
    QVERIFY2(f->memo.filter(RaceTexts::DoubtfulNotHeld.section(QLatin1Char(':'), 0, 0)).size() == 1,
             qPrintable(f->memo.join(QLatin1Char('\n'))));

    QVERIFY2(other.execute(QStringLiteral("COMMIT"), &error), qPrintable(error));
    f->cycle->recorder()->retry();
    QVERIFY(f->cycle->recorder()->held().isEmpty());
    QCOMPARE(f->storedRunCount(), 1);
    QCOMPARE(f->runs().size(), 1);
}

void TestDoubtfulTimes::minimumFieldsStoreHundredths()
{
    DoubtfulSettings group(f->data->SettingsS);
    group.show();
    QVERIFY(QTest::qWaitForWindowExposed(&group));
    QCOMPARE(group.MinIdo1->text(), RaceTexts::MinTimeNone); // empty at the start: no check
    QCOMPARE(group.MinIdo2->text(), RaceTexts::MinTimeNone);

    // Typed as the operator types it: seconds with hundredths, taken with Enter.
    group.MinIdo1->setFocus();
    QLineEdit *edit = group.MinIdo1->findChild<QLineEdit *>();
    QVERIFY(edit);
    edit->selectAll();
    QTest::keyClicks(group.MinIdo1, QStringLiteral("3") + group.MinIdo1->locale().decimalPoint() + QStringLiteral("25"));
    QCOMPARE(f->data->SettingsT->value(Texts::MinTimeRed), QVariant()); // not yet: typing is not done
    QTest::keyClick(group.MinIdo1, Qt::Key_Return);
    QCOMPARE(f->data->SettingsT->state(), DataSet::State::Browse); // posted at once
    QCOMPARE(f->data->SettingsT->value(Texts::MinTimeRed).toInt(), 325);
    QCOMPARE(m_corrections->minimumHundredths(Texts::SlideRed), 325);
    Engine::Result stored;
    QString error;
    QVERIFY(f->data->Connection->query(QStringLiteral("SELECT MinIdő1, MinIdő2 FROM Settings"), {}, &stored, &error));
    QCOMPARE(stored.rows.first().at(0).toInt(), 325);
    QVERIFY(stored.rows.first().at(1).isNull());

    // Back to the lowest value: empty again, no check.
    edit->selectAll();
    QTest::keyClicks(group.MinIdo1, QStringLiteral("0"));
    QTest::keyClick(group.MinIdo1, Qt::Key_Return);
    QVERIFY(f->data->SettingsT->value(Texts::MinTimeRed).isNull());
    QCOMPARE(group.MinIdo1->text(), RaceTexts::MinTimeNone);
    QVERIFY(m_dialogs->calls().isEmpty());
}

QTEST_MAIN(TestDoubtfulTimes)
#include "tst_doubtfultimes.moc"
