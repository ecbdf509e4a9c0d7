#include "PlcTexts.h"
#include "ProcessPeer.h"
#include "TimingTexts.h"

#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The station and the PLC simulator as two processes on the loopback address: a participant put on the
// red slide, the slide armed, a run made by the simulator, and what the station then shows and keeps;
// the same with the link dropped between arming and the run; a run that survives SIGKILL; and what the
// operator is told (the race page's warning, the event memo) while the PLC drops, falls silent, refuses
// requests or fails every connection.
class TestEndToEnd : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void runTimedEndToEnd_data();
    void runTimedEndToEnd();
    void runSurvivesKill();
    void runHeldWhileAnotherProgramLocks_data();
    void runHeldWhileAnotherProgramLocks();
    void linkBannerFollowsTheLink();
    void exceptionRepliesAreOneLineEach_data();
    void exceptionRepliesAreOneLineEach();
    void failingConnectionsAreOneLine_data();
    void failingConnectionsAreOneLine();

private:
    void startStation();
    void armRed();
    void waitForHealthyLink();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ProcessPeer> m_sim;
    std::unique_ptr<ProcessPeer> m_station;
    QProcessEnvironment m_env;
    QString m_participantId;
};

void TestEndToEnd::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_env = QProcessEnvironment::systemEnvironment();
    m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    m_env.insert(QStringLiteral("HOME"), m_dir->path());
    m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir->filePath(QStringLiteral("config")));

    m_sim = std::make_unique<ProcessPeer>();
    m_sim->start(QStringLiteral(PLCSIM_PATH),
                 {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--input-base"), QStringLiteral("100"),
                  QStringLiteral("--output-base"), QStringLiteral("200")}, m_env);
    const QString listening = m_sim->waitFor(QStringLiteral("listening "));
    QVERIFY2(!listening.isEmpty(), "the simulator did not start");
    const QString port = listening.section(QLatin1Char(' '), 2, 2);

    // The station finds the simulator's port in its settings file.
    QFile ini(m_dir->filePath(QStringLiteral("station.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Text));
    QVERIFY(ini.write(QStringLiteral("[PLC]\nPORT=%1\n").arg(port).toUtf8()) > 0);
    ini.close();

    startStation();
    m_station->send(QStringLiteral("settings 127.0.0.1 100 200"));
    QCOMPARE(m_station->waitFor(QStringLiteral("settings")), QStringLiteral("settings ok"));
    m_station->send(QStringLiteral("participant 7 Kiss Anna"));
    const QString participant = m_station->waitFor(QStringLiteral("participant"));
    QVERIFY(!participant.isEmpty());
    m_participantId = participant.section(QLatin1Char(' '), 1);
    m_station->send(QStringLiteral("mode race"));
    QVERIFY(!m_sim->waitFor(QStringLiteral("outputs 1 1 0")).isEmpty()); // the station writes race mode
}

void TestEndToEnd::startStation()
{
    m_station = std::make_unique<ProcessPeer>();
    m_station->start(QStringLiteral(STATION_DRIVER_PATH), {m_dir->path()}, m_env);
    QVERIFY2(!m_station->waitFor(QStringLiteral("ready"), 30000).isEmpty(), "the station did not start");
}

void TestEndToEnd::cleanup()
{
    if (m_station)
        m_station->stop();
    if (m_sim)
        m_sim->stop();
    m_station.reset();
    m_sim.reset();
    m_dir.reset();
}

void TestEndToEnd::runTimedEndToEnd_data()
{
    // A fault the simulator puts on the link after the slide has been armed.
    QTest::addColumn<QString>("fault");
    QTest::newRow("steady link") << QString();
    QTest::newRow("link dropped and restored after arming") << "drop";
    QTest::newRow("replies late, within the watchdog") << "late 300";
    QTest::newRow("replies later than the watchdog") << "late 700";
    QTest::newRow("replies split into pieces") << "split on";
    QTest::newRow("silent for a while") << "silent on";
}

void TestEndToEnd::runTimedEndToEnd()
{
    QFETCH(QString, fault);
    m_station->send(QStringLiteral("choose 1 7"));
    QCOMPARE(m_station->waitFor(QStringLiteral("chose")), QStringLiteral("chose 1 7"));
    m_station->send(QStringLiteral("ok 1"));
    QCOMPARE(m_station->waitFor(QStringLiteral("ok")), QStringLiteral("ok 1 2"));
    QVERIFY(!m_sim->waitFor(QStringLiteral("armed 1")).isEmpty());

    if (!fault.isEmpty() && fault != QLatin1String("drop")) {
        m_sim->send(fault);
        QCOMPARE(m_sim->waitFor(fault.section(QLatin1Char(' '), 0, 0)), fault);
    }
    if (fault == QLatin1String("silent on")) {
        // The station hears nothing; whatever it shows stays, and it comes back when the PLC does.
        QCOMPARE(m_station->state().value(QStringLiteral("runner1")), QStringLiteral("7;Kiss Anna;;2"));
        m_sim->send(QStringLiteral("silent off"));
        QVERIFY(!m_sim->waitFor(QStringLiteral("silent off")).isEmpty());
    }
    if (fault == QLatin1String("drop")) {
        m_sim->send(QStringLiteral("drop"));
        QVERIFY(!m_sim->waitFor(QStringLiteral("disconnected")).isEmpty());
        QVERIFY(!m_sim->waitFor(QStringLiteral("connected")).isEmpty()); // the station came back by itself
        QVERIFY(QTest::qWaitFor([&] { return m_station->state().value(QStringLiteral("link")) == QLatin1String("1"); }, 15000));
        QCOMPARE(m_station->state().value(QStringLiteral("runner1")), QStringLiteral("7;Kiss Anna;;2"));
    }

    m_sim->send(QStringLiteral("run 1 1234"));
    if (fault == QLatin1String("late 700")) {
        // Every reply comes after the next request has gone out and is refused as not belonging to it:
        // the station takes nothing, shows what it had, and takes the run once the PLC is in time again.
        QVERIFY(!m_sim->waitFor(QStringLiteral("run 1 1234")).isEmpty());
        QCOMPARE(m_station->state().value(QStringLiteral("runner1")), QStringLiteral("7;Kiss Anna;;2"));
        m_sim->send(QStringLiteral("late 0"));
    }
    QCOMPARE(m_station->waitFor(QStringLiteral("stored"), 30000), QStringLiteral("stored piros 12:340 ") + m_participantId);
    QVERIFY(!m_sim->waitFor(QStringLiteral("answered 1"), 30000).isEmpty()); // the station told the PLC it took the time

    const QHash<QString, QString> state = m_station->state();
    QCOMPARE(state.value(QStringLiteral("runner1")), QStringLiteral("7;Kiss Anna;12:340;1"));
    QCOMPARE(state.value(QStringLiteral("scoreboard1")), QStringLiteral("7;12:340;"));
    QCOMPARE(state.value(QStringLiteral("ranking1")), QStringLiteral("7 Kiss Anna 12:340"));
    QCOMPARE(state.value(QStringLiteral("ranking2")), QString());
    QCOMPARE(state.value(QStringLiteral("runs")), QStringLiteral("piros 12:340 7"));
    QCOMPARE(state.value(QStringLiteral("link")), QStringLiteral("1"));
    // Stored once: no second "stored" line came.
    QCOMPARE(m_station->lines.filter(QStringLiteral("stored")).size(), 1);
}

void TestEndToEnd::runSurvivesKill()
{
    m_station->send(QStringLiteral("choose 1 7"));
    m_station->send(QStringLiteral("ok 1"));
    QVERIFY(!m_sim->waitFor(QStringLiteral("armed 1")).isEmpty());
    m_sim->send(QStringLiteral("run 1 987"));
    QVERIFY(!m_station->waitFor(QStringLiteral("stored piros 09:870")).isEmpty());
    m_station->process.kill(); // SIGKILL right after the run was accepted
    QVERIFY(m_station->process.waitForFinished(5000));
    QCOMPARE(m_station->process.exitStatus(), QProcess::CrashExit);

    startStation();
    const QHash<QString, QString> state = m_station->state();
    QCOMPARE(state.value(QStringLiteral("runs")), QStringLiteral("piros 09:870 7"));
    QCOMPARE(state.value(QStringLiteral("ranking1")), QStringLiteral("7 Kiss Anna 09:870"));
}

void TestEndToEnd::armRed()
{
    m_station->send(QStringLiteral("choose 1 7"));
    QCOMPARE(m_station->waitFor(QStringLiteral("chose")), QStringLiteral("chose 1 7"));
    m_station->send(QStringLiteral("ok 1"));
    QCOMPARE(m_station->waitFor(QStringLiteral("ok")), QStringLiteral("ok 1 2"));
    QVERIFY(!m_sim->waitFor(QStringLiteral("armed 1")).isEmpty());
}

void TestEndToEnd::waitForHealthyLink()
{
    QVERIFY(QTest::qWaitFor([&] { return m_station->state().value(QStringLiteral("notice"), QStringLiteral("?")).isEmpty(); },
                            15000));
    m_station->skipEvents();
}

// The race page's warning comes when the simulator drops the link, falls silent or refuses the
// handshake write or the read, names the armed slide, and goes when the link is well again.
void TestEndToEnd::linkBannerFollowsTheLink()
{
    armRed();
    waitForHealthyLink();
    const QString red = QLatin1Char(' ') + TimingTexts::LinkAffectedSlide.arg(QStringLiteral("piros"));
    const struct
    {
        QString fault;
        QString cure; // empty: the station recovers by itself
        QString notice;
    } steps[] = {{QStringLiteral("drop"), QString(), TimingTexts::LinkClosed + red},
                 {QStringLiteral("silent on"), QStringLiteral("silent off"), TimingTexts::LinkSilent + red},
                 {QStringLiteral("refuse write 2"), QStringLiteral("refuse off"), TimingTexts::LinkWriteRefused.arg(2) + red},
                 {QStringLiteral("refuse read 4"), QStringLiteral("refuse off"), TimingTexts::LinkReadRefused.arg(4) + red}};
    for (const auto &step : steps) {
        m_sim->send(step.fault);
        QCOMPARE(m_station->waitForEvent(QStringLiteral("banner ")), QStringLiteral("banner ") + step.notice);
        if (!step.cure.isEmpty())
            m_sim->send(step.cure);
        QCOMPARE(m_station->waitForEvent(QStringLiteral("banner ")), QStringLiteral("banner "));
    }
    // Nothing was stored meanwhile, and the slide still waits for its run.
    QCOMPARE(m_station->state().value(QStringLiteral("runner1")), QStringLiteral("7;Kiss Anna;;2"));
    QCOMPARE(m_station->lines.filter(QStringLiteral("stored")).size(), 0);
}

void TestEndToEnd::exceptionRepliesAreOneLineEach_data()
{
    QTest::addColumn<QString>("direction");
    QTest::addColumn<int>("function");
    QTest::newRow("reads refused") << "read" << 3;
    QTest::newRow("writes refused") << "write" << 16;
}

// A PLC that refuses every read or every write: one memo line naming the function and the exception
// code when it starts, one when it stops, however many refusals came in between.
void TestEndToEnd::exceptionRepliesAreOneLineEach()
{
    QFETCH(QString, direction);
    QFETCH(int, function);
    waitForHealthyLink();
    const QString name = PlcTexts::functionName(function);
    const QString start = PlcTexts::ExceptionsStart.arg(name).arg(function).arg(3).arg(PlcTexts::exceptionName(3));
    const QString stop = PlcTexts::ExceptionsStop.arg(name).arg(function);
    m_sim->send(QStringLiteral("refuse %1 3").arg(direction));
    const QString refused = QStringLiteral("refused %1 3").arg(function);
    QVERIFY(QTest::qWaitFor([&] { return m_sim->all(refused).size() >= 10; }, 15000));
    QVERIFY(m_station->waitForEvent(QStringLiteral("memo ")).endsWith(start));
    m_sim->send(QStringLiteral("refuse off"));
    QVERIFY(m_station->waitForEvent(QStringLiteral("memo ")).endsWith(stop));
    QVERIFY(QTest::qWaitFor([&] { return m_station->state().value(QStringLiteral("notice"), QStringLiteral("?")).isEmpty(); }));
    QCOMPARE(m_station->all(QStringLiteral("memo ")).filter(start).size(), 1);
    QCOMPARE(m_station->all(QStringLiteral("memo ")).filter(stop).size(), 1);
}

void TestEndToEnd::failingConnectionsAreOneLine_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("line");
    QTest::newRow("closes every connection") << "hangup" << PlcTexts::ConnectionLost.arg(PlcTexts::PeerClosed);
    QTest::newRow("resets in the middle of a reply") << "reset" << PlcTexts::ConnectionLost.arg(PlcTexts::PeerClosed);
    QTest::newRow("answers with a broken header")
        << "badheader" << PlcTexts::ReplyRefusedReconnect.arg(PlcTexts::ReasonProtocol.arg(7));
}

// A PLC that fails every connection the same way: the station keeps reconnecting at once, and the memo
// shows the failure once instead of a line per connection.
void TestEndToEnd::failingConnectionsAreOneLine()
{
    QFETCH(QString, fault);
    QFETCH(QString, line);
    waitForHealthyLink();
    const qsizetype connectionsBefore = m_sim->all(QStringLiteral("connected ")).size();
    m_sim->send(fault + QStringLiteral(" on"));
    QVERIFY(QTest::qWaitFor([&] { return m_sim->all(QStringLiteral("connected ")).size() >= connectionsBefore + 10; }, 20000));
    m_sim->send(fault + QStringLiteral(" off"));
    QVERIFY(QTest::qWaitFor([&] { return m_station->state().value(QStringLiteral("notice"), QStringLiteral("?")).isEmpty(); }));
    QStringList memo;
    static const QRegularExpression stamp(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d  "));
    for (const QString &event : m_station->all(QStringLiteral("memo ")))
        memo << event.mid(5).remove(stamp); // without "memo " and the time stamp
    QCOMPARE(memo.filter(line).size(), 1);
    QCOMPARE(memo.size(), QSet<QString>(memo.begin(), memo.end()).size()); // no line twice
}

void TestEndToEnd::runHeldWhileAnotherProgramLocks_data()
{
    QTest::addColumn<bool>("killed"); // the station is killed while it holds the run, and started again
    QTest::newRow("lock released while the station runs") << false;
    QTest::newRow("station killed while holding the run") << true;
}

// Another program (the sqlcipher tool) holds the database's write lock while the simulator makes a
// run: the PLC hears the run was taken, the station holds it, and once the lock is gone the run is
// stored once, with its time and participant, and ranked.
void TestEndToEnd::runHeldWhileAnotherProgramLocks()
{
    QFETCH(bool, killed);
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
    if (tool.isEmpty())
        QSKIP("the sqlcipher command-line tool is not installed");
    ProcessPeer locker;
    locker.start(tool, {m_dir->filePath(QStringLiteral("ADATOK/Lejtra.mdb"))}, m_env);
    locker.send(QStringLiteral("PRAGMA key='BorokTavaszDomb';"));
    locker.send(QStringLiteral("BEGIN EXCLUSIVE;"));
    locker.send(QStringLiteral("SELECT 'locked';"));
    QCOMPARE(locker.waitFor(QStringLiteral("locked")), QStringLiteral("locked"));

    armRed();
    m_sim->send(QStringLiteral("run 1 1234"));
    QCOMPARE(m_station->waitFor(QStringLiteral("held"), 30000), QStringLiteral("held 1"));
    QVERIFY(!m_sim->waitFor(QStringLiteral("answered 1"), 30000).isEmpty()); // the slide is not blocked
    QHash<QString, QString> state = m_station->state();
    QCOMPARE(state.value(QStringLiteral("runs")), QString());
    QCOMPARE(state.value(QStringLiteral("held")), QStringLiteral("1"));
    QCOMPARE(m_station->lines.filter(QStringLiteral("stored")).size(), 0);

    if (killed) {
        m_station->process.kill();
        QVERIFY(m_station->process.waitForFinished(5000));
    }
    locker.send(QStringLiteral("COMMIT;"));
    locker.process.closeWriteChannel();
    QVERIFY(locker.process.waitForFinished(30000));
    if (killed)
        startStation();
    else
        QCOMPARE(m_station->waitFor(QStringLiteral("stored"), 30000), QStringLiteral("stored piros 12:340 ") + m_participantId);

    QVERIFY(QTest::qWaitFor([&] { return m_station->state().value(QStringLiteral("held")) == QLatin1String("0"); }, 15000));
    state = m_station->state();
    QCOMPARE(state.value(QStringLiteral("runs")), QStringLiteral("piros 12:340 7"));
    QCOMPARE(state.value(QStringLiteral("ranking1")), QStringLiteral("7 Kiss Anna 12:340"));
    QCOMPARE(m_station->lines.filter(QStringLiteral("stored")).size(), 1);
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("ADATOK/Lejtra.mdb.pending.txt"))));
}

QTEST_MAIN(TestEndToEnd)
#include "tst_e2e.moc"
