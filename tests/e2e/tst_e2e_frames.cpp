#include "ProcessPeer.h"

#include <QFile>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <array>

// The station as a process against a PLC that is this test: a server on 127.0.0.1 that answers every
// request with the exact bytes the test chooses. The red slide is armed while its time register still
// holds the previous run's time, and every third read reply (or write echo) is malformed: too few or too
// many bytes for its length header or for the request, with and without the rest following in the same
// segment. None of them may let the old time through as a new run; a real run afterwards is stored once.

namespace {

// A PLC that serves the six input and three output registers from memory, frame by frame.
class RawPlc : public QObject
{
public:
    RawPlc()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
                if (m_peer)
                    m_peer->deleteLater();
                m_peer = s;
                m_pending.clear();
                ++connections;
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] {
                    if (s == m_peer)
                        serve(s->readAll());
                });
            }
        });
    }
    bool listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
    quint16 port() const { return m_server.serverPort(); }

    std::array<quint16, 6> inputs{};
    int function = 3;       // the kind of reply that is malformed: 3 reads, 16 write echoes
    QByteArray malformed;   // after the transaction identifier; empty: every reply is well formed
    int malformedSent = 0;
    int goodReadsSinceMalformed = 0;
    int goodReads = 0;
    int connections = 0;

private:
    void serve(const QByteArray &bytes)
    {
        m_pending += bytes;
        while (m_pending.size() >= 6) {
            const int size = 6 + (quint8(m_pending.at(4)) << 8 | quint8(m_pending.at(5)));
            if (m_pending.size() < size)
                return;
            const QByteArray request = m_pending.left(size);
            m_pending.remove(0, size);
            answer(request);
        }
    }

    void answer(const QByteArray &request)
    {
        const int code = quint8(request.at(7));
        const int count = code == 3 ? reads++ : writes++;
        QByteArray reply;
        if (code == function && !malformed.isEmpty() && count % 3 == 1) {
            reply = request.left(2) + malformed;
            ++malformedSent;
            goodReadsSinceMalformed = 0;
        } else if (code == 3) {
            reply = request.left(4) + QByteArray::fromHex("000F FF 03 0C");
            for (quint16 v : inputs)
                reply.append(char(v >> 8)).append(char(v & 0xFF));
            ++goodReads;
            ++goodReadsSinceMalformed;
        } else {
            reply = request.left(4) + QByteArray::fromHex("0006") + request.mid(6, 6);
        }
        m_peer->write(reply);
        m_peer->flush();
    }

    QTcpServer m_server;
    QPointer<QTcpSocket> m_peer;
    QByteArray m_pending;
    int reads = 0;
    int writes = 0;
};

} // namespace

class TestEndToEndFrames : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void malformedRepliesStoreNoRun_data();
    void malformedRepliesStoreNoRun();
};

void TestEndToEndFrames::malformedRepliesStoreNoRun_data()
{
    // The malformed reply after its transaction identifier. A read's registers are all 0 in it: had the
    // station taken any of them, the 0 would have let the old time in as a new run.
    QTest::addColumn<int>("function");
    QTest::addColumn<QByteArray>("malformed");
    const QByteArray zeros(12, '\0');
    QTest::newRow("read: byte count 12, four data bytes") << 3 << QByteArray::fromHex("0000 0007 FF 03 0C 0000 0000");
    QTest::newRow("read: byte count 12, four data bytes, the rest in the same segment")
        << 3 << QByteArray::fromHex("0000 0007 FF 03 0C") + zeros;
    QTest::newRow("read: byte count 14, length for twelve bytes") << 3 << QByteArray::fromHex("0000 000F FF 03 0E") + zeros;
    QTest::newRow("read: byte count 14, length for twelve bytes, the rest in the same segment")
        << 3 << QByteArray::fromHex("0000 000F FF 03 0E") + zeros + QByteArray(2, '\0');
    QTest::newRow("read: seven registers for six") << 3 << QByteArray::fromHex("0000 0011 FF 03 0E") + zeros + QByteArray(2, '\0');
    QTest::newRow("read: five registers for six") << 3 << QByteArray::fromHex("0000 000D FF 03 0A") + zeros.left(10);
    QTest::newRow("write: echo without the quantity") << 16 << QByteArray::fromHex("0000 0004 FF 10 00C8");
    QTest::newRow("write: echo without the quantity, which follows in the same segment")
        << 16 << QByteArray::fromHex("0000 0004 FF 10 00C8 0003");
    QTest::newRow("write: echo with two bytes too many") << 16 << QByteArray::fromHex("0000 0008 FF 10 00C8 0003 0000");
    QTest::newRow("write: echo of another quantity") << 16 << QByteArray::fromHex("0000 0006 FF 10 00C8 0002");
}

void TestEndToEndFrames::malformedRepliesStoreNoRun()
{
    QFETCH(int, function);
    QFETCH(QByteArray, malformed);

    RawPlc plc;
    QVERIFY(plc.listen());
    plc.inputs = {1234, 0, 0, 0, 0, 0}; // the previous run's time, still standing in the register

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile ini(dir.filePath(QStringLiteral("station.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Text));
    QVERIFY(ini.write(QStringLiteral("[PLC]\nPORT=%1\n").arg(plc.port()).toUtf8()) > 0);
    ini.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));

    ProcessPeer station;
    station.start(QStringLiteral(STATION_DRIVER_PATH), {dir.path()}, env);
    QVERIFY2(!station.waitFor(QStringLiteral("ready"), 30000).isEmpty(), "the station did not start");
    station.send(QStringLiteral("settings 127.0.0.1 100 200"));
    QCOMPARE(station.waitFor(QStringLiteral("settings")), QStringLiteral("settings ok"));
    station.send(QStringLiteral("participant 7 Kiss Anna"));
    const QString participantId = station.waitFor(QStringLiteral("participant")).section(QLatin1Char(' '), 1);
    QVERIFY(!participantId.isEmpty());
    station.send(QStringLiteral("mode race"));
    QCOMPARE(station.waitFor(QStringLiteral("mode")), QStringLiteral("mode race"));
    QVERIFY(QTest::qWaitFor([&] { return plc.goodReads >= 2; }, 15000));
    station.send(QStringLiteral("choose 1 7"));
    QCOMPARE(station.waitFor(QStringLiteral("chose")), QStringLiteral("chose 1 7"));
    station.send(QStringLiteral("ok 1"));
    QCOMPARE(station.waitFor(QStringLiteral("ok")), QStringLiteral("ok 1 2"));

    // Armed; the malformed replies start. Four of them, each followed by good reads of the old time.
    plc.function = function;
    plc.malformed = malformed;
    QVERIFY(QTest::qWaitFor([&] { return plc.malformedSent >= 4 && plc.goodReadsSinceMalformed >= 2; }, 60000));
    plc.malformed.clear();
    QVERIFY(QTest::qWaitFor([&] { return plc.goodReadsSinceMalformed >= 4; }, 15000));
    QHash<QString, QString> state = station.state();
    QCOMPARE(state.value(QStringLiteral("runs")), QString());
    QCOMPARE(state.value(QStringLiteral("runner1")), QStringLiteral("7;Kiss Anna;;2"));
    QCOMPARE(station.all(QStringLiteral("stored")), QStringList());

    // Now a real run: the PLC shows 0, then the new time.
    plc.inputs[0] = 0;
    int reads = plc.goodReads;
    QVERIFY(QTest::qWaitFor([&] { return plc.goodReads >= reads + 2; }, 15000));
    plc.inputs[0] = 1500;
    QCOMPARE(station.waitFor(QStringLiteral("stored")), QStringLiteral("stored piros 15:000 ") + participantId);
    reads = plc.goodReads;
    QVERIFY(QTest::qWaitFor([&] { return plc.goodReads >= reads + 4; }, 15000));
    state = station.state();
    QCOMPARE(state.value(QStringLiteral("runs")), QStringLiteral("piros 15:000 7"));
    QCOMPARE(station.all(QStringLiteral("stored")).size(), 1);
    station.stop();
}

QTEST_MAIN(TestEndToEndFrames)
#include "tst_e2e_frames.moc"
