// The simulator binary as a process on 127.0.0.1, driven through its stdin and read through our client:
// the slides' handshake, lamps and error flags, and the faults it can put on the line.

#include "PlcLink.h"
#include "TraModBusTCPClient.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>

using State = TraModBusTCPClient::SocketState;

// init starts a fresh simulator process and connects a new client for every test, and cleanup
// removes both, so no test sees another's state.
class TestPlcSim : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void handshakeLampsAndErrors();
    void faults();
    void badCommandIsAnswered();

private:
    // Keeps every line read so far in m_lines, so a line printed earlier still counts. Gives up
    // after five seconds.
    bool waitLine(const QString &line);
    QList<quint16> readInputs();
    void command(const QByteArray &line) { m_sim.write(line + '\n'); }

    QProcess m_sim;
    QStringList m_lines;
    TraModBusTCPClient *m_client = nullptr;
};

bool TestPlcSim::waitLine(const QString &line)
{
    return QTest::qWaitFor([&] {
        while (m_sim.canReadLine())
            m_lines << QString::fromUtf8(m_sim.readLine()).trimmed();
        return m_lines.contains(line);
    }, 5000);
}

void TestPlcSim::init()
{
    m_lines.clear();
    // Port 0 lets the simulator pick a free port, which it reports in its first line as the third
    // word, after "listening". The bases match the client's reads at 100 and writes at 200.
    m_sim.start(QStringLiteral(PLCSIM_PATH), {"--address", "127.0.0.1", "--port", "0", "--input-base", "100", "--output-base", "200"});
    QVERIFY(m_sim.waitForStarted());
    QVERIFY(QTest::qWaitFor([&] {
        if (m_sim.canReadLine())
            m_lines << QString::fromUtf8(m_sim.readLine()).trimmed();
        return !m_lines.isEmpty();
    }, 5000));
    const QStringList words = m_lines.first().split(QLatin1Char(' '));
    QCOMPARE(words.value(0), QStringLiteral("listening"));
    m_client = new TraModBusTCPClient;
    m_client->setAddr(QStringLiteral("127.0.0.1"));
    m_client->setPort(words.value(2));
    QVERIFY(m_client->Connect());
    QTRY_COMPARE(m_client->State(), State::Connected);
    // The simulator names the peer it accepted; matching the client's local port shows the peer is
    // this client.
    QVERIFY(waitLine(QStringLiteral("connected 127.0.0.1:%1").arg(m_client->socket()->localPort())));
}

// Deleting the client first closes its connection. quit asks the process to end, kill is used only
// after three seconds, and the last wait reaps the process.
void TestPlcSim::cleanup()
{
    delete m_client;
    m_client = nullptr;
    command("quit");
    if (!m_sim.waitForFinished(3000))
        m_sim.kill();
    m_sim.waitForFinished();
}

// Returns an empty list on a failed send, no reply within five seconds, or a count other than six,
// so the caller's comparison fails visibly.
QList<quint16> TestPlcSim::readInputs()
{
    QSignalSpy reads(m_client, &TraModBusTCPClient::OnReadHoldingRegisters);
    if (!m_client->ReadHoldingRegisters(100, 6) || !reads.wait(5000) || reads.first().at(2).toInt() != 6)
        return {};
    return reads.first().at(1).value<QList<quint16>>().mid(0, 6);
}

void TestPlcSim::handshakeLampsAndErrors()
{
    QSignalSpy writes(m_client, &TraModBusTCPClient::OnWriteResult);
    // Writing 2 1 0 at 200 arms slide 1, which the simulator echoes on stdout.
    QVERIFY(m_client->WriteRegisters(200, {2, 1, 0}));
    QTRY_COMPARE(writes.size(), 1);
    QVERIFY(waitLine(QStringLiteral("armed 1")));
    QVERIFY(waitLine(QStringLiteral("outputs 2 1 0")));
    QCOMPARE(readInputs(), (QList<quint16>{0, 0, 0, 0, 0, 0}));

    command("run 1 1234");
    command("lamp 2 6");
    command("error 1 1");
    QVERIFY(waitLine(QStringLiteral("error 1 1")));
    // As the expected list shows, slide 1's run time lands in register 0, its error flag in
    // register 2 and lamp 2's value in register 5.
    QCOMPARE(readInputs(), (QList<quint16>{1234, 0, 1, 0, 0, 6}));

    // The time stays until the station answers 1.
    QCOMPARE(readInputs().value(0), quint16(1234));
    // The station's answer 1, the first value of the write, makes the simulator drop the held
    // time.
    QVERIFY(m_client->WriteRegisters(200, {1, 1, 0}));
    QVERIFY(waitLine(QStringLiteral("answered 1")));
    QCOMPARE(readInputs().value(0), quint16(0));
}

void TestPlcSim::faults()
{
    // A reply in two pieces is put back together.
    command("split on");
    QVERIFY(waitLine(QStringLiteral("split on")));
    command("run 2 777");
    QVERIFY(waitLine(QStringLiteral("run 2 777")));
    QCOMPARE(readInputs(), (QList<quint16>{0, 777, 0, 0, 0, 0}));
    command("split off");
    command("late 100");
    QVERIFY(waitLine(QStringLiteral("late 100")));
    // A reply 100 ms late still arrives within the wait and carries the same value.
    QCOMPARE(readInputs().value(1), quint16(777));
    command("late 0");

    // No answer: the watchdog reports it.
    PlcLink link(m_client);
    QSignalSpy memo(&link, &PlcLink::memoLine);
    command("silent on");
    QVERIFY(waitLine(QStringLiteral("silent on")));
    QVERIFY(m_client->ReadHoldingRegisters(100, 6));
    QTRY_COMPARE(memo.size(), 1);
    QCOMPARE(memo.first().at(0).toString(), QStringLiteral("Plc timout."));
    command("silent off");
    QVERIFY(waitLine(QStringLiteral("silent off")));

    // Dropped: the socket falls back to Closed.
    command("drop");
    QTRY_COMPARE(m_client->State(), State::Closed);
}

void TestPlcSim::badCommandIsAnswered()
{
    command("run 3 100");
    // An out-of-range slide is answered with the usage text and changes nothing; the valid command
    // after it still works.
    QVERIFY(waitLine(QStringLiteral("bad command: run 3 100 (slide 1 or 2, value 0..65535)")));
    command("run 1 100");
    QVERIFY(waitLine(QStringLiteral("run 1 100")));
    QCOMPARE(readInputs().value(0), quint16(100));
}

QTEST_GUILESS_MAIN(TestPlcSim)
#include "tst_PlcSim.moc"
