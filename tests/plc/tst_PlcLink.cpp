// Link supervision: the address check, captions and memo lines, connecting and reconnecting against a
// loopback server, the reply watchdog and the PLC ok lamp.

#include "Clock.h"
#include "FakePlc.h"
#include "IsWrongIP.h"
#include "PlcLink.h"
#include "PlcTexts.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using State = TraModBusTCPClient::SocketState;

// Qt Test runs each private slot as a test and feeds every slot ending in _data to the slot of the
// same name, row by row. Each test builds its own FakePlc, client and PlcLink. Tests that replace
// the Clock source set it back with an empty function at the end.
class TestPlcLink : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void isWrongIP_data();
    void isWrongIP();
    void captions_data();
    void captions();
    void bgExceptionLine();
    void wrongAddressNeverConnects();
    void refusedReturnsToClosedAndRetries();
    void droppedConnectionReconnects();
    void watchdogFollowsRequests();
    void silentPeerTimesOutAndKeepsConnection();
    void partialFrameThenSilenceDropsConnection();
    void brokenHeaderIsOneTimedLine();
    void plcOkLamp();
    void exceptionRepliesStartAndStop_data();
    void exceptionRepliesStartAndStop();
    void repeatedFailureIsOneLineWithCount_data();
    void repeatedFailureIsOneLineWithCount();
    void digestKeepsEventsApart();

private:
    // Listens on a free loopback port, points the link there, then waits up to QTest's default of
    // five seconds until the client reports Connected and the server holds the peer. Returns false
    // when listening fails or the wait runs out, so callers wrap it in QVERIFY.
    bool connectTo(FakePlc &plc, TraModBusTCPClient &client, PlcLink &link);
};

void TestPlcLink::isWrongIP_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wrong");
    QTest::newRow("192.168.0.10") << "192.168.0.10" << false;
    QTest::newRow("10.0.0.1") << "10.0.0.1" << false;
    QTest::newRow("zero octet as 000") << "172.16.000.5" << false;
    QTest::newRow("long zero last octet") << "1.2.3.0000" << false;
    QTest::newRow("00 octet") << "1.00.3.4" << false;
    QTest::newRow("255 everywhere") << "255.255.255.255" << false;
    QTest::newRow("first octet begins with 0") << "0.1.2.3" << true;
    QTest::newRow("leading zero") << "192.168.01.5" << true;
    QTest::newRow("leading zero, last octet") << "1.2.3.04" << true;
    QTest::newRow("two dots") << "192.168.1" << true;
    QTest::newRow("four dots") << "1.2.3.4.5" << true;
    QTest::newRow("empty octet") << "1.2..4" << true;
    QTest::newRow("begins with a dot") << ".1.2.3" << true;
    QTest::newRow("ends with a dot") << "1.2.3." << true;
    QTest::newRow("four-digit octet") << "1234.1.1.1" << true;
    QTest::newRow("256") << "1.2.3.256" << true;
    QTest::newRow("300") << "300.1.1.1" << true;
    QTest::newRow("long last octet above 255") << "1.2.3.99999999999999999999" << true;
    QTest::newRow("host name") << "plc.local" << true;
    QTest::newRow("space") << "192.168.0. 1" << true;
    QTest::newRow("trailing space") << "192.168.0.1 " << true;
    QTest::newRow("empty") << "" << true;
    QTest::newRow("non-Latin digit") << QStringLiteral("1.2.3.\u0664") << true;
}

void TestPlcLink::isWrongIP()
{
    QFETCH(QString, text);
    QFETCH(bool, wrong);
    // True means the text is refused.
    QCOMPARE(IsWrongIP(text), wrong);
}

void TestPlcLink::captions_data()
{
    QTest::addColumn<State>("state");
    QTest::addColumn<QString>("caption");
    QTest::newRow("invalid") << State::Invalid << "Invalid state";
    QTest::newRow("opened") << State::Opened << "Opened";
    QTest::newRow("bound") << State::Bound << "Bound";
    QTest::newRow("connecting") << State::Connecting << "Connecting...";
    QTest::newRow("socks") << State::SocksConnected << "SocksConnected";
    QTest::newRow("connected") << State::Connected << "Connected";
    QTest::newRow("accepting") << State::Accepting << "Accepting";
    QTest::newRow("listening") << State::Listening << "Listening";
    QTest::newRow("closed") << State::Closed << "Closed";
    // A null caption tells the caller to keep the caption it shows, so DnsLookup changes nothing
    // on screen.
    QTest::newRow("name lookup keeps the caption") << State::DnsLookup << QString();
}

void TestPlcLink::captions()
{
    QFETCH(State, state);
    QFETCH(QString, caption);
    QCOMPARE(PlcLink::stateCaption(state), caption);
    // Needed because QString() and an empty string compare equal; only isNull tells a null caption
    // from an empty one.
    QCOMPARE(PlcLink::stateCaption(state).isNull(), caption.isNull());
}

void TestPlcLink::bgExceptionLine()
{
    // With the clock fixed at 14:03:07 and 45 ms, the line starts with the time as hh:mm:ss.zzz,
    // the milliseconds padded to three digits (045), then two spaces and the BgException> tag.
    Clock::setSourceForTests([] { return QDateTime(QDate(2024, 5, 1), QTime(14, 3, 7, 45)); });
    QCOMPARE(PlcLink::bgExceptionLine(QStringLiteral("Socket hiba")), QStringLiteral("14:03:07.045  BgException> Socket hiba"));
    Clock::setSourceForTests({});
}

bool TestPlcLink::connectTo(FakePlc &plc, TraModBusTCPClient &client, PlcLink &link)
{
    if (!plc.listen())
        return false;
    link.setPort(plc.port());
    link.connectTo(QStringLiteral("127.0.0.1"));
    return QTest::qWaitFor([&] { return client.State() == State::Connected && plc.hasPeer(); });
}

void TestPlcLink::wrongAddressNeverConnects()
{
    TraModBusTCPClient client;
    PlcLink link(&client);
    // 502 is the standard Modbus TCP port, used until setPort changes it.
    QCOMPARE(link.port(), quint16(502));
    QSignalSpy memo(&link, &PlcLink::memoLine);
    QSignalSpy caption(&link, &PlcLink::captionChanged);
    // Each text fails the address check ("localhost" as a host name, "1.2.3" with two dots, the
    // empty string), so connectTo returns without touching the socket.
    for (const char *ip : {"192.168.01.5", "localhost", "1.2.3", ""}) {
        link.connectTo(QString::fromLatin1(ip));
        // An attempt would leave the Closed state at once (name lookup or connecting).
        QCOMPARE(client.socket()->state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(client.State(), State::Closed);
    }
    // Refused addresses are dropped quietly: no memo line and no caption change.
    QCOMPARE(memo.size(), 0);
    QCOMPARE(caption.size(), 0);
}

void TestPlcLink::refusedReturnsToClosedAndRetries()
{
    // The port comes from a server destroyed at the closing brace, so connecting there on loopback
    // is refused.
    quint16 port;
    {
        FakePlc gone;
        QVERIFY(gone.listen());
        port = gone.port();
    } // nobody listens there any more
    TraModBusTCPClient client;
    PlcLink link(&client);
    link.setPort(port);
    QSignalSpy memo(&link, &PlcLink::memoLine);
    QStringList captions;
    connect(&link, &PlcLink::captionChanged, this, [&](const QString &c) { captions << c; });
    for (int attempt = 1; attempt <= 2; ++attempt) {
        link.connectTo(QStringLiteral("127.0.0.1"));
        // Connecting is already set when connectTo returns, before the event loop runs; the
        // refusal arrives later through the event loop.
        QCOMPARE(client.State(), State::Connecting);
        QTRY_COMPARE(client.State(), State::Closed);
        QCOMPARE(captions.last(), QStringLiteral("Closed"));
    }
    // Each attempt gives exactly two captions, and the second attempt after a refusal behaves like
    // the first.
    QCOMPARE(captions, (QStringList{"Connecting...", "Closed", "Connecting...", "Closed"}));
    QCOMPARE(memo.size(), 0); // a refused attempt writes nothing
}

void TestPlcLink::droppedConnectionReconnects()
{
    FakePlc plc;
    TraModBusTCPClient client;
    PlcLink link(&client);
    QVERIFY(connectTo(plc, client, link));
    // The lane cycle's part: each tick finding the socket Closed calls Connect.
    QTimer cycle;
    connect(&cycle, &QTimer::timeout, this, [&] {
        if (client.State() == State::Closed)
            link.connectTo(QStringLiteral("127.0.0.1"));
    });
    cycle.start(50);
    QCOMPARE(plc.connections, 1);
    // An orderly close from the server side. The cycle finds Closed within one 50 ms tick and
    // opens the second connection.
    plc.closePeer();
    QTRY_COMPARE(plc.connections, 2);
    QTRY_COMPARE(client.State(), State::Connected);
    QSignalSpy reads(&client, &TraModBusTCPClient::OnReadHoldingRegisters);
    QVERIFY(client.ReadHoldingRegisters(100, 6));
    QTRY_COMPARE(plc.received.size(), 12);
    // Identifier bytes go low byte first, so "0100" is identifier 1.
    QCOMPARE(plc.received.left(2).toHex(), QByteArray("0100")); // counting starts again at 1
    // Length 0x000F is 15: unit, function, byte count 0x0C and twelve data bytes, which answers
    // all six registers.
    plc.send(QByteArray::fromHex("0100 0000 000F FF 03 0C 0001 0002 0003 0004 0005 0006"));
    QTRY_COMPARE(reads.size(), 1);
}

void TestPlcLink::watchdogFollowsRequests()
{
    FakePlc plc;
    TraModBusTCPClient client;
    PlcLink link(&client);
    QVERIFY(connectTo(plc, client, link));
    QVERIFY(!link.waitingForReply());
    // Registers 200..202 take 19 bytes on the wire: a seven-byte header plus function, address,
    // quantity, byte count 6 and six data bytes. The watchdog starts as soon as the request is
    // sent, with a 500 ms interval.
    QVERIFY(client.WriteRegisters(200, {1, 2, 0}));
    QVERIFY(link.waitingForReply());
    QCOMPARE(link.TimeOutTimer()->interval(), 500);
    QTRY_COMPARE(plc.received.size(), 19);
    // Echo of address 0x00C8 (200) and quantity 3, the answer a write of three registers at 200
    // must get.
    plc.send(QByteArray::fromHex("0100 0000 0006 FF 10 00C8 0003"));
    QTRY_VERIFY(!link.waitingForReply());
    // A request whose connection is lost has no reply to wait for.
    QVERIFY(client.ReadHoldingRegisters(100, 6));
    QVERIFY(link.waitingForReply());
    plc.closePeer();
    QTRY_COMPARE(client.State(), State::Closed);
    QVERIFY(!link.waitingForReply());
}

void TestPlcLink::silentPeerTimesOutAndKeepsConnection()
{
    FakePlc plc;
    TraModBusTCPClient client;
    PlcLink link(&client);
    QVERIFY(connectTo(plc, client, link));
    QSignalSpy memo(&link, &PlcLink::memoLine);
    // No reply is sent, so after the 500 ms watchdog interval exactly one memo line appears,
    // spelled as the link writes it.
    QVERIFY(client.ReadHoldingRegisters(100, 6));
    QTRY_COMPARE(memo.size(), 1);
    QCOMPARE(memo.first().at(0).toString(), QStringLiteral("Plc timout."));
    QCOMPARE(client.State(), State::Connected); // nothing pending: the stream is still in step
    // The next request is answered as usual.
    QSignalSpy reads(&client, &TraModBusTCPClient::OnReadHoldingRegisters);
    plc.received.clear();
    QVERIFY(client.ReadHoldingRegisters(100, 6));
    QTRY_COMPARE(plc.received.size(), 12);
    // Second request on this connection, so identifier 2. Argument 2 of the read event is the
    // register count.
    plc.send(QByteArray::fromHex("0200 0000 000F FF 03 0C 0001 0002 0003 0004 0005 0006"));
    QTRY_COMPARE(reads.size(), 1);
    QCOMPARE(reads.first().at(2).toInt(), 6);
}

void TestPlcLink::partialFrameThenSilenceDropsConnection()
{
    FakePlc plc;
    TraModBusTCPClient client;
    PlcLink link(&client);
    QVERIFY(connectTo(plc, client, link));
    QSignalSpy memo(&link, &PlcLink::memoLine);
    QSignalSpy reads(&client, &TraModBusTCPClient::OnReadHoldingRegisters);
    QVERIFY(client.ReadHoldingRegisters(100, 6));
    QTRY_COMPARE(plc.received.size(), 12);
    // Only eleven of the frame's 21 bytes (six header bytes plus length 15) arrive: the header,
    // function, byte count and one value.
    plc.send(QByteArray::fromHex("0100 0000 000F FF 03 0C 0001"));
    QTRY_VERIFY(client.hasPartialFrame());
    // Two lines in order: the watchdog's timeout, then the refusal of the half-received frame,
    // which also closes the connection.
    QTRY_COMPARE(memo.size(), 2);
    QCOMPARE(memo.first().at(0).toString(), QStringLiteral("Plc timout."));
    QVERIFY(memo.at(1).at(0).toString().endsWith(PlcTexts::ReplyRefusedReconnect.arg(PlcTexts::ReasonPartial)));
    QCOMPARE(client.State(), State::Closed);
    QCOMPARE(memo.size(), 2); // dropped on purpose: no second line for the same end
    // Closing discards the buffered half frame, so none of it leaks into the next connection.
    QVERIFY(!client.hasPartialFrame());
    QCOMPARE(reads.size(), 0); // no half-read times
    // The link does not reconnect by itself here. The new connection starts again at identifier 1.
    link.connectTo(QStringLiteral("127.0.0.1"));
    QTRY_COMPARE(plc.connections, 2);
    QTRY_COMPARE(client.State(), State::Connected);
    QVERIFY(client.ReadHoldingRegisters(100, 6));
    QTRY_COMPARE(plc.received.size(), 12);
    plc.send(QByteArray::fromHex("0100 0000 000F FF 03 0C 0007 0008 0009 000A 000B 000C"));
    QTRY_COMPARE(reads.size(), 1);
    QCOMPARE(reads.first().at(1).value<QList<quint16>>().mid(0, 6), (QList<quint16>{7, 8, 9, 10, 11, 12}));
}

void TestPlcLink::brokenHeaderIsOneTimedLine()
{
    Clock::setSourceForTests([] { return QDateTime(QDate(2024, 5, 1), QTime(14, 3, 7, 45)); });
    FakePlc plc;
    TraModBusTCPClient client;
    PlcLink link(&client);
    QVERIFY(connectTo(plc, client, link));
    QSignalSpy memo(&link, &PlcLink::memoLine);
    QVERIFY(client.ReadHoldingRegisters(100, 6));
    // Protocol identifier 0x0007 instead of 0. The header is refused at once, without waiting for
    // the watchdog, and the connection goes.
    plc.send(QByteArray::fromHex("0100 0007 000F FF 03 0C"));
    QTRY_COMPARE(client.State(), State::Closed);
    QCOMPARE(memo.size(), 1);
    QCOMPARE(memo.first().at(0).toString(),
             QStringLiteral("14:03:07.045  ") + PlcTexts::ReplyRefusedReconnect.arg(PlcTexts::ReasonProtocol.arg(7)));
    // Closing on a refusal leaves linkDown set until a good reply arrives.
    QVERIFY(link.linkDown());
    Clock::setSourceForTests({});
}

void TestPlcLink::plcOkLamp()
{
    FakePlc plc;
    TraModBusTCPClient client;
    PlcLink link(&client);
    QVERIFY(connectTo(plc, client, link));
    QSignalSpy lamp(&link, &PlcLink::handlePlcChanged);
    QSignalSpy reads(&client, &TraModBusTCPClient::OnReadHoldingRegisters);

    // Five values are not an answer to a read of six: refused, and the lamp stays dark.
    QSignalSpy refused(&client, &TraModBusTCPClient::OnReplyRefused);
    QVERIFY(client.ReadHoldingRegisters(100, 6));
    // Length 0x0D is 13 and byte count 0x0A is ten bytes: five registers where six were asked.
    plc.send(QByteArray::fromHex("0100 0000 000D FF 03 0A 0001 0002 0003 0004 0005"));
    QTRY_COMPARE(refused.size(), 1);
    QCOMPARE(reads.size(), 0);
    QVERIFY(!link.HandlePLC());
    QVERIFY(link.linkDown());
    QVERIFY(link.waitingForReply()); // no reply: the watchdog goes on

    QVERIFY(client.ReadHoldingRegisters(100, 6));
    // Identifier 2 for the second request on this connection. The full answer turns the lamp on
    // and clears linkDown.
    plc.send(QByteArray::fromHex("0200 0000 000F FF 03 0C 0001 0002 0003 0004 0005 0006"));
    QTRY_COMPARE(reads.size(), 1);
    QVERIFY(!link.linkDown());
    QVERIFY(link.HandlePLC());
    QCOMPARE(lamp.size(), 1);
    // The lamp holds for HealthTicks - 1 ticks without a new good reply, and the HealthTicks-th
    // tick turns it off. handlePlcChanged fires only on a change.
    for (int i = 0; i < PlcLink::HealthTicks - 1; ++i)
        link.tick();
    QVERIFY(link.HandlePLC());
    link.tick();
    QVERIFY(!link.HandlePLC());
    QCOMPARE(lamp.size(), 2);
    QCOMPARE(lamp.last().at(0).toBool(), false);
    link.tick(); // stays dark, no new signal
    QCOMPARE(lamp.size(), 2);
}

namespace {

// The reply frame to a request `request` (as the PLC received it), from the function code on.
QByteArray replyTo(const QByteArray &request, const QByteArray &pdu)
{
    // Length counts the unit byte and the PDU, so a two-byte exception PDU gives length 3. The
    // first four request bytes (identifier and protocol identifier) are copied so the reply
    // matches its request; the unit byte is 0xFF.
    const int length = 1 + int(pdu.size());
    return request.left(4) + char(length >> 8) + char(length & 0xFF) + char(0xFF) + pdu;
}

} // namespace

void TestPlcLink::exceptionRepliesStartAndStop_data()
{
    QTest::addColumn<int>("function");
    QTest::newRow("reads refused") << 3;
    QTest::newRow("handshake writes refused") << 16;
}

// A PLC that answers every request with an exception: one line when it starts, one when the exception
// code changes, one when it answers again; nothing for the replies in between.
void TestPlcLink::exceptionRepliesStartAndStop()
{
    QFETCH(int, function);
    Clock::setSourceForTests([] { return QDateTime(QDate(2024, 5, 1), QTime(9, 0, 0, 5)); });
    FakePlc plc;
    TraModBusTCPClient client;
    PlcLink link(&client);
    QVERIFY(connectTo(plc, client, link));
    QSignalSpy memo(&link, &PlcLink::memoLine);
    QSignalSpy health(&link, &PlcLink::healthChanged);
    const QByteArray good = function == 3 ? QByteArray::fromHex("03 0C 0001 0002 0003 0004 0005 0006")
                                          : QByteArray::fromHex("10 00C8 0003");
    // Sends one request and answers it with pdu once the PLC has at least 12 bytes (a read is 12,
    // the write 19). Returns false at the first failed step so QVERIFY points at it.
    auto exchange = [&](const QByteArray &pdu) {
        // Cleared each time so replyTo copies this request's identifier, not an earlier one.
        plc.received.clear();
        if (!(function == 3 ? client.ReadHoldingRegisters(100, 6) : client.WriteRegisters(200, {2, 1, 0})))
            return false;
        if (!QTest::qWaitFor([&] { return plc.received.size() >= 12; }))
            return false;
        plc.send(replyTo(plc.received, pdu));
        return QTest::qWaitFor([&] { return !link.waitingForReply(); }); // an exception is a reply
    };
    // Exception PDU: the function code with its high bit set (3 becomes 0x83, 16 becomes 0x90),
    // followed by exception code 2.
    const QByteArray refused = QByteArray(1, char(function | 0x80)) + char(2);
    // Five identical exceptions in a row give one memo line and one health change, not five.
    for (int i = 0; i < 5; ++i)
        QVERIFY(exchange(refused));
    const QString name = PlcTexts::functionName(function);
    QCOMPARE(memo.size(), 1);
    QCOMPARE(memo.at(0).at(0).toString(), QStringLiteral("09:00:00.005  ")
                 + PlcTexts::ExceptionsStart.arg(name).arg(function).arg(2).arg(PlcTexts::exceptionName(2)));
    QCOMPARE(link.refusal(quint8(function)), std::optional<quint8>(2));
    QCOMPARE(health.size(), 1);
    QVERIFY(!link.HandlePLC());

    // A change of code from 2 to 4 is a new line even though the PLC still refuses.
    QVERIFY(exchange(QByteArray(1, char(function | 0x80)) + char(4)));
    QVERIFY(exchange(QByteArray(1, char(function | 0x80)) + char(4)));
    QCOMPARE(memo.size(), 2);
    QVERIFY(memo.at(1).at(0).toString().contains(PlcTexts::exceptionName(4)));

    // The first good reply ends the run with one stop line; the second adds nothing.
    QVERIFY(exchange(good));
    QVERIFY(exchange(good));
    QCOMPARE(memo.size(), 3);
    QCOMPARE(memo.at(2).at(0).toString(), QStringLiteral("09:00:00.005  ") + PlcTexts::ExceptionsStop.arg(name).arg(function));
    QCOMPARE(link.refusal(quint8(function)), std::nullopt);
    Clock::setSourceForTests({});
}

void TestPlcLink::repeatedFailureIsOneLineWithCount_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("closes every connection") << "close";
    QTest::newRow("resets in the middle of a reply") << "reset";
    QTest::newRow("answers with a broken header") << "header";
}

// A PLC that fails the same way on every connection: the link reconnects at the cycle's pace (each
// tick that finds it closed), the memo gets the first failure at once and the rest as one line with
// their count when the period is over.
void TestPlcLink::repeatedFailureIsOneLineWithCount()
{
    QFETCH(QString, fault);
    QDateTime now(QDate(2024, 5, 1), QTime(9, 0, 0));
    // The lambda holds now by reference, so moving now later moves the time the link reads.
    Clock::setSourceForTests([&now] { return now; });
    FakePlc plc;
    QVERIFY(plc.listen());
    TraModBusTCPClient client;
    PlcLink link(&client);
    link.setPort(plc.port());
    QSignalSpy memo(&link, &PlcLink::memoLine);
    if (fault == QLatin1String("close"))
        connect(&plc, &FakePlc::peerConnected, &plc, &FakePlc::closePeer);
    connect(&plc, &FakePlc::bytesArrived, &plc, [&] {
        // Waits for a whole 12-byte read request; the fault is acted out only then.
        if (plc.received.size() < 12)
            return;
        const QByteArray reply = QByteArray::fromHex("0000 000F FF 03 0C 0001 0002 0003 0004 0005 0006");
        if (fault == QLatin1String("reset")) {
            plc.send(plc.received.left(2) + reply.left(9)); // header and three of the twelve bytes
            plc.resetPeer();
        } else if (fault == QLatin1String("header")) {
            // Protocol identifier 7 in an otherwise plausible header, prefixed by the request's
            // identifier.
            plc.send(plc.received.left(2) + QByteArray::fromHex("0007 000F FF 03 0C"));
        }
        // Clearing lets the size check above see only the next request, whether it comes on this
        // connection or a new one.
        plc.received.clear();
    });
    int losses = 0;
    connect(&client, &TraModBusTCPClient::OnChangeState, this, [&](State from, State to) {
        // Counts only drops of an established connection; the bool adds 0 or 1.
        losses += from == State::Connected && to == State::Closed;
    });

    // The cycle's part, every 50 ms: reconnect when closed, else read when nothing is awaited.
    bool reconnect = true;
    QTimer cycle;
    connect(&cycle, &QTimer::timeout, this, [&] {
        // tick drives the lamp and lets the memo digest write its summary once the period is over.
        link.tick();
        if (client.State() == State::Closed && reconnect)
            link.connectTo(QStringLiteral("127.0.0.1"));
        else if (client.State() == State::Connected && !link.waitingForReply())
            client.ReadHoldingRegisters(100, 6);
    });
    cycle.start(50);
    // At least twelve losses are needed, with up to 20 s allowed, since each one needs a connect
    // and, for the reply faults, a request.
    QTRY_VERIFY_WITH_TIMEOUT(losses >= 12, 20000);
    reconnect = false; // the connection in hand fails like the others, and no new one is made
    QTRY_COMPARE(client.State(), State::Closed);
    cycle.stop();
    // Every accepted connection ended in a loss, and none is left open.
    QCOMPARE(plc.connections, losses);

    // Close and reset both end as a connection lost by the peer; the broken header ends as a
    // refused reply.
    const QString first = fault == QLatin1String("header")
        ? PlcTexts::ReplyRefusedReconnect.arg(PlcTexts::ReasonProtocol.arg(7))
        : PlcTexts::ConnectionLost.arg(PlcTexts::PeerClosed);
    QCOMPARE(memo.size(), 1);
    // Only the first failure is written at once, stamped with the frozen time; the other losses
    // are held back.
    QCOMPARE(memo.at(0).at(0).toString(), QStringLiteral("09:00:00.000  ") + first);

    // The period is over: one line with the count.
    now = now.addSecs(61);
    link.tick();
    QCOMPARE(memo.size(), 2);
    // The count is losses - 1 because the first loss was already written. The first and last times
    // are both 09:00:00 because the clock did not move during the run.
    QCOMPARE(memo.at(1).at(0).toString(), PlcTexts::Repeated.arg(first).arg(losses - 1).arg("09:00:00", "09:00:00"));
    // A quiet period ends the run: the next such failure is news again and written at once.
    now = now.addSecs(61);
    link.tick();
    QCOMPARE(memo.size(), 2);
    reconnect = true;
    cycle.start(50);
    QTRY_COMPARE(memo.size(), 3);
    cycle.stop();
    // 09:00:00 plus two 61-second steps gives 09:02:02.
    QCOMPARE(memo.at(2).at(0).toString(), QStringLiteral("09:02:02.000  ") + first);
    Clock::setSourceForTests({});
}

void TestPlcLink::digestKeepsEventsApart()
{
    QDateTime now(QDate(2024, 5, 1), QTime(9, 0, 0));
    Clock::setSourceForTests([&now] { return now; });
    QStringList lines;
    // The digest writes through the given function, so the test collects lines without a PlcLink.
    MemoDigest digest([&](const QString &line) { lines << line; });
    // Two failures taking turns, as a drop and a refused reply do: each is counted on its own.
    for (int i = 0; i < 4; ++i) {
        // "A" is reported at 09:00:00 through 09:00:03 and "B" at 09:00:01 through 09:00:04, one
        // second apart.
        digest.report(QStringLiteral("A"), QStringLiteral("a"));
        now = now.addSecs(1);
        digest.report(QStringLiteral("B"), QStringLiteral("b"));
    }
    // Only the first report of each key is written; the three later reports of each key are
    // counted.
    QCOMPARE(lines, (QStringList{"a", "b"}));
    now = now.addSecs(60);
    // At 09:01:04 both periods are over. Each key gets its own summary, with its own count of 3
    // and the first and last times of its repeats.
    digest.poll();
    QCOMPARE(lines, (QStringList{"a", "b", PlcTexts::Repeated.arg("A").arg(3).arg("09:00:01", "09:00:03"),
                                 PlcTexts::Repeated.arg("B").arg(3).arg("09:00:02", "09:00:04")}));
    Clock::setSourceForTests({});
}

QTEST_GUILESS_MAIN(TestPlcLink)
#include "tst_PlcLink.moc"
