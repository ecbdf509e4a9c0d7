// The Modbus client against a real server on 127.0.0.1: the exact request bytes, and what each kind of
// reply stream (split, joined, stale, broken) turns into, followed each time by a request that must be
// answered correctly.

#include "FakePlc.h"
#include "PlcTexts.h"
#include "TraModBusTCPClient.h"

#include <QSignalSpy>
#include <QTest>
#include <functional>

using Op = std::function<bool(TraModBusTCPClient &)>;
// Lets test rows carry an operation on the client as a lambda.
Q_DECLARE_METATYPE(Op)

namespace {

QByteArray hex(const char *text) { return QByteArray::fromHex(text); } // spaces are skipped

// A function 3 reply: identifier low byte first, then the values high byte first.
QByteArray readReply(quint16 tid, const QList<quint16> &values, int byteCount = -1)
{
    QByteArray f;
    f.append(char(tid & 0xFF)).append(char(tid >> 8)).append(2, '\0');
    const int len = 3 + 2 * int(values.size());
    f.append(char(len >> 8)).append(char(len & 0xFF)).append(char(0xFF)).append(char(3));
    f.append(char(byteCount < 0 ? 2 * values.size() : byteCount));
    for (quint16 v : values)
        f.append(char(v >> 8)).append(char(v & 0xFF));
    return f;
}

// One chunk per byte, so the client gets each byte in a separate read.
QList<QByteArray> bytewise(const QByteArray &b)
{
    QList<QByteArray> out;
    for (char c : b)
        out.append(QByteArray(1, c));
    return out;
}

} // namespace

// init starts a fresh server and a connected client for every test, and cleanup deletes both, so
// identifiers start at 1 in each test.
class TestClient : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void requestFrames_data();
    void requestFrames();
    void refusedRequests_data();
    void refusedRequests();
    void transactionIdWraps();
    void replies_data();
    void replies();
    void readResponse();
    void autoConnect();
    void autoConnectGivesUp();

private:
    void answerNextRead();

    FakePlc *m_plc = nullptr;
    TraModBusTCPClient *m_client = nullptr;
};

void TestClient::init()
{
    m_plc = new FakePlc;
    QVERIFY(m_plc->listen());
    m_client = new TraModBusTCPClient;
    m_client->setAddr(QStringLiteral("127.0.0.1"));
    m_client->setPort(QString::number(m_plc->port()));
    QVERIFY(m_client->Connect());
    QTRY_COMPARE(m_client->State(), TraModBusTCPClient::SocketState::Connected);
    QTRY_VERIFY(m_plc->hasPeer());
    // Low delay (TCP_NODELAY) is set on connect, so small requests are not held back to be merged.
    QCOMPARE(m_client->socket()->socketOption(QAbstractSocket::LowDelayOption).toInt(), 1);
}

void TestClient::cleanup()
{
    delete m_client;
    delete m_plc;
}

void TestClient::requestFrames_data()
{
    QTest::addColumn<Op>("op");
    QTest::addColumn<int>("base");
    QTest::addColumn<QByteArray>("expected");

    // The write goes first: identifier 1, length 0x0D (13 = unit, function, address 0x00C8,
    // quantity 3, byte count 6 and six data bytes). The read then gets identifier 2.
    QTest::newRow("station's write then read") << Op([](TraModBusTCPClient &c) {
        return c.WriteRegisters(200, {1, 2, 0}) && c.ReadHoldingRegisters(100, 6);
    }) << 0 << hex("01 00 00 00 00 0D FF 10 00 C8 00 03 06 00 01 00 02 00 00"
                    "02 00 00 00 00 06 FF 03 00 64 00 06");
    // The quantity is cut to 125 (0x7D), the Modbus limit for one register read.
    QTest::newRow("read 200 registers asks for 125") << Op([](auto &c) { return c.ReadHoldingRegisters(0, 200); })
        << 0 << hex("01 00 00 00 00 06 FF 03 00 00 00 7D");
    QTest::newRow("read 0 registers") << Op([](auto &c) { return c.ReadHoldingRegisters(7, 0); })
        << 0 << hex("01 00 00 00 00 06 FF 03 00 07 00 00");
    // Base 100 plus register 5 gives address 105 (0x69).
    QTest::newRow("base register added") << Op([](auto &c) { return c.ReadHoldingRegister(5); })
        << 100 << hex("01 00 00 00 00 06 FF 03 00 69 00 01");
    QTest::newRow("input registers") << Op([](auto &c) { return c.ReadInputRegisters(0x1234, 2); })
        << 0 << hex("01 00 00 00 00 06 FF 04 12 34 00 02");
    // Coil reads take a register and a byte count: address 3 × 16 = 48 (0x30) and quantity 2 × 8 =
    // 16 bits. The input-bit row maps the same way, 1 → 16 and 1 → 8.
    QTest::newRow("coils by register and byte") << Op([](auto &c) { return c.ReadCoils(3, 2); })
        << 0 << hex("01 00 00 00 00 06 FF 01 00 30 00 10");
    // 4096 × 16 = 65536, which wraps the 16-bit address to 0.
    QTest::newRow("coil address wraps") << Op([](auto &c) { return c.ReadCoil(4096); })
        << 0 << hex("01 00 00 00 00 06 FF 01 00 00 00 08");
    QTest::newRow("input bits") << Op([](auto &c) { return c.ReadInputBits(1, 1); })
        << 0 << hex("01 00 00 00 00 06 FF 02 00 10 00 08");
    // Word counts: a dword and a single take 2 registers, a double takes 4, and a three-byte
    // string is rounded up to 2. Identifiers run 1 to 4.
    QTest::newRow("dword, single, double, string reads") << Op([](auto &c) {
        return c.ReadDWord(1) && c.ReadSingle(1) && c.ReadDouble(1) && c.ReadString(1, 3);
    }) << 0 << hex("01 00 00 00 00 06 FF 03 00 01 00 02  02 00 00 00 00 06 FF 03 00 01 00 02"
                    "03 00 00 00 00 06 FF 03 00 01 00 04  04 00 00 00 00 06 FF 03 00 01 00 02");
    QTest::newRow("write register") << Op([](auto &c) { return c.WriteRegister(6, 0xABCD); })
        << 0 << hex("01 00 00 00 00 06 FF 06 00 06 AB CD");
    // On is sent as FF00 and off as 0000.
    QTest::newRow("write coil on and off") << Op([](auto &c) { return c.WriteCoil(5, true) && c.WriteCoil(5, false); })
        << 0 << hex("01 00 00 00 00 06 FF 05 00 05 FF 00  02 00 00 00 00 06 FF 05 00 05 00 00");
    QList<bool> coils;
    for (int i = 0; i < 300; ++i)
        coils.append(i % 2 == 0);
    // 300 coils are cut to 250 (0xFA), and 250 bits need 32 bytes (0x20). Alternating true/false
    // from bit 0 packs to 0x55 for 31 bytes; the last byte holds coils 248 and 249 (true, false)
    // as 0x01. Length 0x27 is 39.
    QTest::newRow("300 coils write 250") << Op([coils](auto &c) { return c.WriteCoils(0, 9, coils); })
        << 0 << hex("01 00 00 00 00 27 FF 0F 00 00 00 FA 20") + QByteArray(31, '\x55') + hex("01");
    QTest::newRow("dword high word first") << Op([](auto &c) { return c.WriteDWord(0, 0x12345678); })
        << 0 << hex("01 00 00 00 00 0B FF 10 00 00 00 02 04 12 34 56 78");
    // 1.0f is 0x3F800000; its low word 0000 goes out before its high word 3F80.
    QTest::newRow("single low word first") << Op([](auto &c) { return c.WriteSingle(0, 1.0f); })
        << 0 << hex("01 00 00 00 00 0B FF 10 00 00 00 02 04 00 00 3F 80");
    // 1.0 is 0x3FF0000000000000, sent lowest word first, so 3FF0 comes last.
    QTest::newRow("double lowest word first") << Op([](auto &c) { return c.WriteDouble(0, 1.0); })
        << 0 << hex("01 00 00 00 00 0F FF 10 00 00 00 04 08 00 00 00 00 00 00 3F F0");
    // Three bytes fill two registers, with 0 as the fourth byte.
    QTest::newRow("odd string padded with 0") << Op([](auto &c) { return c.WriteString(0, "ABC"); })
        << 0 << hex("01 00 00 00 00 0B FF 10 00 00 00 02 04 41 42 43 00");
    QList<quint16> many(127, 0x0102);
    QByteArray manyBytes;
    for (int i = 0; i < 127; ++i)
        manyBytes += hex("01 02");
    // 127 registers give byte count 254 (0xFE) and length 261 (0x0105). 128 registers are refused
    // in refusedRequests.
    QTest::newRow("127 registers fill the frame") << Op([many](auto &c) { return c.WriteRegisters(0, many); })
        << 0 << hex("01 00 00 00 01 05 FF 10 00 00 00 7F FE") + manyBytes;
}

void TestClient::requestFrames()
{
    QFETCH(Op, op);
    QFETCH(int, base);
    QFETCH(QByteArray, expected);
    m_client->setBaseRegister(quint16(base));
    QVERIFY(op(*m_client));
    QTRY_COMPARE(m_plc->received.size(), expected.size());
    // Compared as spaced hex so a failure shows which byte differs.
    QCOMPARE(m_plc->received.toHex(' '), expected.toHex(' '));
}

void TestClient::refusedRequests_data()
{
    QTest::addColumn<Op>("op");
    QTest::addColumn<int>("base");
    QTest::addColumn<TraModBusTCPClient::Error>("error");
    QTest::addColumn<int>("nextTid"); // an address error uses an identifier up, the other checks do not

    using E = TraModBusTCPClient::Error;
    // Base 100 plus 65500 starts at 65600, beyond 16 bits. In the next row, base 1 with register
    // 65535 gives 65536.
    QTest::newRow("address above 65535") << Op([](auto &c) { return c.ReadHoldingRegisters(65500, 6); }) << 100 << E::AddressRange << 2;
    QTest::newRow("write 65535 + 1") << Op([](auto &c) { return c.WriteRegister(65535, 1); }) << 1 << E::AddressRange << 2;
    QTest::newRow("no registers") << Op([](auto &c) { return c.WriteRegisters(0, {}); }) << 0 << E::EmptyData << 1;
    QTest::newRow("128 registers") << Op([](auto &c) { return c.WriteRegisters(0, QList<quint16>(128, 1)); }) << 0 << E::TooManyValues << 1;
    QTest::newRow("no coils") << Op([](auto &c) { return c.WriteCoils(0, 1, {}); }) << 0 << E::EmptyData << 1;
    QTest::newRow("empty text") << Op([](auto &c) { return c.WriteString(0, QByteArray()); }) << 0 << E::EmptyData << 1;
}

void TestClient::refusedRequests()
{
    QFETCH(Op, op);
    QFETCH(int, base);
    QFETCH(TraModBusTCPClient::Error, error);
    QFETCH(int, nextTid);
    m_client->setBaseRegister(quint16(base));
    // Each check fails before anything is sent, and lastError says why.
    QVERIFY(!op(*m_client));
    QCOMPARE(m_client->lastError(), error);
    QVERIFY(!m_client->lastErrorText().isEmpty());
    // Nothing went out: the next request is the first thing the PLC sees.
    m_client->setBaseRegister(0);
    QVERIFY(m_client->ReadHoldingRegisters(100, 6));
    QCOMPARE(m_client->lastError(), TraModBusTCPClient::Error::None);
    QTRY_COMPARE(m_plc->received.size(), 12);
    // The first byte is the identifier's low byte: 2 after an address error, 1 after the other
    // refusals.
    QCOMPARE(quint8(m_plc->received.at(0)), quint8(nextTid));
}

void TestClient::transactionIdWraps()
{
    // Identifiers 1 to 65535 are each used once; the next request wraps to 0.
    for (int i = 1; i <= 65535; ++i)
        QVERIFY(m_client->ReadHoldingRegisters(100, 6));
    QCOMPARE(m_client->LastTransactionID(), quint16(65535));
    QVERIFY(m_client->ReadHoldingRegisters(100, 6));
    QCOMPARE(m_client->LastTransactionID(), quint16(0));
    // 65536 frames of 12 bytes make 786432 bytes. Frame 65534, counting from 0, carries ffff and
    // frame 65535 carries 0000.
    QTRY_COMPARE(m_plc->received.size(), 65536 * 12);
    QCOMPARE(m_plc->received.mid(65534 * 12, 2).toHex(), QByteArray("ffff"));
    QCOMPARE(m_plc->received.mid(65535 * 12, 2).toHex(), QByteArray("0000"));
    // Connect starts again from 1.
    QVERIFY(m_client->Connect());
    QCOMPARE(m_client->LastTransactionID(), quint16(0));
}

void TestClient::replies_data()
{
    QTest::addColumn<int>("request");                // 3: read 6 registers at 100; 16: write 3 at 200
    QTest::addColumn<QList<QByteArray>>("chunks");   // written one by one; an empty chunk closes the peer
    QTest::addColumn<QList<quint16>>("values");      // values of the last read event
    QTest::addColumn<int>("reads");
    QTest::addColumn<int>("writes");
    QTest::addColumn<QString>("errors");             // "function,code" per event, ';'-joined
    QTest::addColumn<QString>("mismatches");         // "request,reply" per event
    QTest::addColumn<QString>("refusals");           // the reason of each refused reply, ';'-joined
    QTest::addColumn<bool>("dropped");

    using namespace PlcTexts;
    const QList<quint16> six{1, 2, 3, 4, 5, 6};
    const QList<quint16> none;
    const QByteArray good = readReply(1, six);
    const QByteArray twelve = hex("0001 0002 0003 0004 0005 0006");
    const QString layout15 = ReasonLayout.arg(7).arg(15);
    QTest::newRow("whole reply") << 3 << QList<QByteArray>{good} << six << 1 << 0 << "" << "" << "" << false;
    QTest::newRow("single bytes") << 3 << bytewise(good) << six << 1 << 0 << "" << "" << "" << false;
    QTest::newRow("header, then the rest") << 3 << QList<QByteArray>{good.left(7), good.mid(7)} << six << 1 << 0 << "" << "" << "" << false;
    // Both frames carry identifier 1, so each is delivered as a read, and the last one's values
    // are checked.
    QTest::newRow("two replies in one segment") << 3 << QList<QByteArray>{readReply(1, {9, 9, 9, 9, 9, 9}) + good}
        << six << 2 << 0 << "" << "" << "" << false;
    // The mismatch event gives the expected and received identifier low bytes (1 and 0x99 = 153).
    // The stale frame is skipped and the right one is used.
    QTest::newRow("stale identifier before the right one") << 3 << QList<QByteArray>{readReply(0x99, {7, 7, 7, 7, 7, 7}) + good}
        << six << 1 << 0 << "" << "1,153" << "" << false;
    // A reply with identifier 0 and function 16 arrives while a function 3 read is awaited, so the
    // mismatch is reported by function code (3, 16).
    QTest::newRow("stale write reply before the read") << 3 << QList<QByteArray>{hex("00 00 00 00 00 06 FF 10 00 C8 00 03") + good}
        << six << 1 << 0 << "" << "3,16" << "" << false;
    // Only the identifier's low byte is compared, so 0x0305 is reported as 5 against 1.
    QTest::newRow("identifier above 255: low bytes") << 3 << QList<QByteArray>{readReply(0x0305, six)}
        << none << 0 << 0 << "" << "1,5" << "" << false;
    QTest::newRow("wrong function code") << 3 << QList<QByteArray>{hex("01 00 00 00 00 05 FF 04 02 00 01")}
        << none << 0 << 0 << "" << "3,4" << "" << false;
    // Exception 0x83 with code 2 is reported as function 3, code 2, even though its identifier
    // 0x77 is not the request's.
    QTest::newRow("exception reply") << 3 << QList<QByteArray>{hex("77 00 00 00 00 03 FF 83 02")}
        << none << 0 << 0 << "3,2" << "" << "" << false;
    QTest::newRow("write reply") << 16 << QList<QByteArray>{hex("01 00 00 00 00 06 FF 10 00 C8 00 03")}
        << none << 0 << 1 << "" << "" << "" << false;

    // Read replies whose length header, byte count and request disagree: never used, nothing filled in.
    // Where the header and the byte count disagree the frame boundary is in doubt: the connection goes.
    QTest::newRow("byte count 12, four data bytes") << 3 << QList<QByteArray>{hex("01 00 00 00 00 07 FF 03 0C 00 01 00 02")}
        << none << 0 << 0 << "" << "" << layout15 << true;
    // Byte count 12 asks for length 15 but the header says 7, so the reason carries 7 and 15, and
    // the twelve bytes after it are not taken as this frame's data.
    QTest::newRow("byte count 12, four data bytes, the rest in the same segment") << 3
        << QList<QByteArray>{hex("01 00 00 00 00 07 FF 03 0C") + twelve} << none << 0 << 0 << "" << "" << layout15 << true;
    // Byte count 14 implies length 17 against the header's 15.
    QTest::newRow("byte count 14, length for twelve bytes") << 3
        << QList<QByteArray>{hex("01 00 00 00 00 0F FF 03 0E") + twelve} << none << 0 << 0 << "" << ""
        << ReasonLayout.arg(15).arg(17) << true;
    QTest::newRow("byte count 14, length for twelve bytes, the rest in the same segment") << 3
        << QList<QByteArray>{hex("01 00 00 00 00 0F FF 03 0E") + twelve + hex("00 07")} << none << 0 << 0 << "" << ""
        << ReasonLayout.arg(15).arg(17) << true;
    // Header length 20 (0x14) against the 15 given by the byte count; the five extra bytes are
    // never read as data.
    QTest::newRow("junk inside the frame's length") << 3
        << QList<QByteArray>{hex("01 00 00 00 00 14 FF 03 0C") + twelve + hex("DE AD BE EF 42")} << none << 0 << 0 << ""
        << "" << ReasonLayout.arg(20).arg(15) << true;
    // Header and count agree, so the frame boundary is certain and the connection stays. Count 14
    // is refused against the 12 bytes that six registers need.
    QTest::newRow("seven registers for six") << 3 << QList<QByteArray>{readReply(1, {1, 2, 3, 4, 5, 6, 7})}
        << none << 0 << 0 << "" << "" << ReasonByteCount.arg(14).arg(12) << false;
    QTest::newRow("five registers for six") << 3 << QList<QByteArray>{readReply(1, {1, 2, 3, 4, 5})}
        << none << 0 << 0 << "" << "" << ReasonByteCount.arg(10).arg(12) << false;
    // Length 4 covers unit, function, count 1 and one byte, so the frame is whole, but one byte is
    // not twelve.
    QTest::newRow("byte count 1") << 3 << QList<QByteArray>{hex("01 00 00 00 00 04 FF 03 01 07")}
        << none << 0 << 0 << "" << "" << ReasonByteCount.arg(1).arg(12) << false;
    // An exception frame has three bytes from the unit byte on, so length 4 means a trailing byte,
    // and the connection is dropped.
    QTest::newRow("exception reply with a byte too many") << 3 << QList<QByteArray>{hex("01 00 00 00 00 04 FF 83 02 00")}
        << none << 0 << 0 << "" << "" << ReasonLayout.arg(4).arg(3) << true;

    // Write echoes: exactly the request's address and quantity, six bytes after the header.
    QTest::newRow("echo without the quantity") << 16 << QList<QByteArray>{hex("01 00 00 00 00 04 FF 10 00 C8")}
        << none << 0 << 0 << "" << "" << ReasonLayout.arg(4).arg(6) << true;
    // Length 4 is refused even when the missing quantity bytes follow, because the header has
    // already fixed where the frame ends.
    QTest::newRow("echo without the quantity, which follows in the same segment") << 16
        << QList<QByteArray>{hex("01 00 00 00 00 04 FF 10 00 C8 00 03")} << none << 0 << 0 << "" << ""
        << ReasonLayout.arg(4).arg(6) << true;
    // Length 8 against the 6 an echo must have.
    QTest::newRow("echo with two bytes too many") << 16 << QList<QByteArray>{hex("01 00 00 00 00 08 FF 10 00 C8 00 03 00 00")}
        << none << 0 << 0 << "" << "" << ReasonLayout.arg(8).arg(6) << true;
    // The length is that of a proper echo, so only the content is wrong (quantity 2 for 3 here,
    // address 201 for 200 in the next row), and the connection stays.
    QTest::newRow("echo of another quantity") << 16 << QList<QByteArray>{hex("01 00 00 00 00 06 FF 10 00 C8 00 02")}
        << none << 0 << 0 << "" << "" << ReasonEcho.arg(200).arg(2).arg(200).arg(3) << false;
    QTest::newRow("echo of another address") << 16 << QList<QByteArray>{hex("01 00 00 00 00 06 FF 10 00 C9 00 03")}
        << none << 0 << 0 << "" << "" << ReasonEcho.arg(201).arg(3).arg(200).arg(3) << false;

    // Lengths outside 2..254 are refused from the header alone.
    QTest::newRow("length 0") << 3 << QList<QByteArray>{hex("01 00 00 00 00 00 FF 03 0C 00")}
        << none << 0 << 0 << "" << "" << ReasonLength.arg(0).arg(2).arg(254) << true;
    QTest::newRow("length 65535") << 3 << QList<QByteArray>{hex("01 00 00 00 FF FF FF 03 0C 00")}
        << none << 0 << 0 << "" << "" << ReasonLength.arg(65535).arg(2).arg(254) << true;
    QTest::newRow("wrong protocol identifier") << 3 << QList<QByteArray>{hex("01 00 00 01 00 0F FF 03 0C")}
        << none << 0 << 0 << "" << "" << ReasonProtocol.arg(1) << true;
    // The good reply is delivered first; the next header's protocol identifier 0x1234 then ends
    // the connection.
    QTest::newRow("good reply, then a broken header") << 3 << QList<QByteArray>{good + hex("02 00 12 34 00 06")}
        << six << 1 << 0 << "" << "" << ReasonProtocol.arg(0x1234) << true;
    // The peer closes after five bytes: no refusal event, only the drop.
    QTest::newRow("peer closes") << 3 << QList<QByteArray>{good.left(5), QByteArray()}
        << none << 0 << 0 << "" << "" << "" << true;
}

void TestClient::replies()
{
    QFETCH(int, request);
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QList<quint16>, values);
    QFETCH(int, reads);
    QFETCH(int, writes);
    QFETCH(QString, errors);
    QFETCH(QString, mismatches);
    QFETCH(QString, refusals);
    QFETCH(bool, dropped);

    QSignalSpy readSpy(m_client, &TraModBusTCPClient::OnReadHoldingRegisters);
    QSignalSpy writeSpy(m_client, &TraModBusTCPClient::OnWriteResult);
    QSignalSpy bgSpy(m_client, &TraModBusTCPClient::OnBgException);
    QStringList errorList, mismatchList, refusalList;
    connect(m_client, &TraModBusTCPClient::OnResponseError, this,
            [&](quint8 f, quint8 e, const TModBusTCPResponseBuffer &) { errorList << QStringLiteral("%1,%2").arg(f).arg(e); });
    connect(m_client, &TraModBusTCPClient::OnResponseMismatch, this,
            [&](quint8 a, quint8 b, const TModBusTCPResponseBuffer &) { mismatchList << QStringLiteral("%1,%2").arg(a).arg(b); });
    bool droppedAfterRefusal = true;
    connect(m_client, &TraModBusTCPClient::OnReplyRefused, this, [&](const QString &reason, bool reconnect) {
        refusalList << reason;
        // Reported while the connection is still there, with what is about to happen to it.
        droppedAfterRefusal = droppedAfterRefusal && reconnect == dropped
            && m_client->State() == TraModBusTCPClient::SocketState::Connected;
    });

    QVERIFY(request == 3 ? m_client->ReadHoldingRegisters(100, 6) : m_client->WriteRegisters(200, {1, 2, 0}));
    QTRY_COMPARE(m_plc->received.size(), request == 3 ? 12 : 19);

    // A baseline so each chunk can be awaited by the total number of bytes read.
    quint64 sent = m_client->bytesReceived();
    for (const QByteArray &chunk : chunks) {
        if (chunk.isEmpty()) {
            m_plc->closePeer();
            break;
        }
        m_plc->send(chunk);
        sent += quint64(chunk.size());
        // Wait until the client has read this chunk, so the next one really comes as a separate read.
        if (!dropped)
            QTRY_COMPARE(m_client->bytesReceived(), sent);
    }
    if (dropped)
        QTRY_COMPARE(m_client->State(), TraModBusTCPClient::SocketState::Closed);

    QCOMPARE(readSpy.size(), reads);
    if (reads > 0) {
        const QList<quint16> got = readSpy.last().at(1).value<QList<quint16>>();
        // The read event carries a 131-entry buffer; argument 2 says how many entries are valid.
        QCOMPARE(got.size(), 131);
        QCOMPARE(readSpy.last().at(2).toInt(), int(values.size()));
        QCOMPARE(got.mid(0, values.size()), values);
    }
    QCOMPARE(writeSpy.size(), writes);
    if (writes > 0)
        QCOMPARE(writeSpy.last().at(2).toInt(), 0);
    QCOMPARE(errorList.join(QLatin1Char(';')), errors);
    QCOMPARE(mismatchList.join(QLatin1Char(';')), mismatches);
    QCOMPARE(refusalList.join(QLatin1Char(';')), refusals);
    // Stays true only if every refusal carried the expected reconnect flag and was reported while
    // still Connected.
    QVERIFY(droppedAfterRefusal);
    // None of these streams raises a background exception.
    QCOMPARE(bgSpy.size(), 0);

    // Whatever happened, the next request is answered correctly.
    if (dropped) {
        const int before = m_plc->connections;
        QVERIFY(m_client->Connect());
        QTRY_COMPARE(m_client->State(), TraModBusTCPClient::SocketState::Connected);
        QTRY_COMPARE(m_plc->connections, before + 1);
    }
    readSpy.clear();
    answerNextRead();
    QTRY_COMPARE(readSpy.size(), 1);
    QCOMPARE(readSpy.first().at(2).toInt(), 6);
    QCOMPARE(readSpy.first().at(1).value<QList<quint16>>().mid(0, 6), (QList<quint16>{11, 12, 13, 14, 15, 16}));
    QVERIFY(!m_client->hasPartialFrame());
}

// Sends a read and has the fake PLC answer it with the identifier it received.
void TestClient::answerNextRead()
{
    m_plc->received.clear();
    QVERIFY(m_client->ReadHoldingRegisters(100, 6));
    QTRY_COMPARE(m_plc->received.size(), 12);
    // The identifier is rebuilt low byte first and sent back, so the reply matches whatever
    // counter the client is on.
    const quint16 tid = quint16(quint8(m_plc->received.at(0)) | quint8(m_plc->received.at(1)) << 8);
    m_plc->send(readReply(tid, {11, 12, 13, 14, 15, 16}));
}

void TestClient::readResponse()
{
    QSignalSpy readSpy(m_client, &TraModBusTCPClient::OnReadHoldingRegisters);
    answerNextRead();
    QTRY_COMPARE(readSpy.size(), 1);
    // Five slots cannot hold six values, so the call is refused with BufferTooSmall; six slots are
    // enough.
    QList<quint16> small(5);
    QVERIFY(!m_client->ReadResponse(small));
    QCOMPARE(m_client->lastError(), TraModBusTCPClient::Error::BufferTooSmall);
    QList<quint16> data(6);
    QVERIFY(m_client->ReadResponse(data));
    QCOMPARE(data, (QList<quint16>{11, 12, 13, 14, 15, 16}));
    // Once a write has gone out, the held read reply no longer belongs to the last request.
    QSignalSpy mismatchSpy(m_client, &TraModBusTCPClient::OnResponseMismatch);
    // Function 6. The held reply is of function 3, so ReadResponse fails and reports (6, 3).
    QVERIFY(m_client->WriteRegister(0, 1));
    QVERIFY(!m_client->ReadResponse(data));
    QCOMPARE(mismatchSpy.size(), 1);
    QCOMPARE(mismatchSpy.first().at(0).toInt(), 6);
    QCOMPARE(mismatchSpy.first().at(1).toInt(), 3);
}

// A request made while not connected opens the connection itself, sends, and closes it again.
void TestClient::autoConnect()
{
    // The auto-connected request goes out as identifier 1 on a second server connection, and the
    // client is Closed again afterwards.
    m_client->Close();
    QCOMPARE(m_client->State(), TraModBusTCPClient::SocketState::Closed);
    m_plc->received.clear();
    QVERIFY(m_client->ReadHoldingRegisters(100, 6));
    QCOMPARE(m_client->LastTransactionID(), quint16(1));
    QTRY_COMPARE(m_plc->connections, 2);
    QTRY_COMPARE(m_plc->received.toHex(' '), QByteArray("01 00 00 00 00 06 ff 03 00 64 00 06"));
    QTRY_COMPARE(m_client->State(), TraModBusTCPClient::SocketState::Closed);
}

// Nobody listening: the request waits TimeOut, then gives up without sending.
void TestClient::autoConnectGivesUp()
{
    m_client->Close();
    // With the server closed the connect attempt fails; a TimeOut of 100 ms bounds the wait.
    m_plc->stopListening();
    m_client->setTimeOut(100);
    QVERIFY(!m_client->WriteRegister(0, 1));
    QCOMPARE(m_client->lastError(), TraModBusTCPClient::Error::ConnectTimeout);
    // Without auto-connect the closed socket is written to directly and the send fails.
    m_client->setAutoConnect(false);
    m_client->Close();
    QVERIFY(!m_client->WriteRegister(0, 1)); // not connected, nothing to write to
    QCOMPARE(m_client->lastError(), TraModBusTCPClient::Error::SendFailed);
}

QTEST_GUILESS_MAIN(TestClient)
#include "tst_TraModBusTCPClient.moc"
