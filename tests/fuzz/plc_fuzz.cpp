// libFuzzer target for the whole receive path of the PLC link: the station's Modbus client with a
// request in flight, its link supervision (reply watchdog, PLC ok countdown, exception and refusal
// bookkeeping, memo digest, reconnection) and the register mirror the replies end in. The network is a
// stand-in socket, so each input is a script run in microseconds and without ports:
//
//   byte 0 mod 8  what happens next
//   0, 1, 2       the PLC sends the next 1..64 bytes of the input, as they are
//   3             the PLC sends a reply to the request in flight: the next 1..64 bytes with the
//                 request's transaction identifier written over their first two
//   4             a cycle tick: the link counts down; closed: connect; connected and nothing awaited:
//                 a read of six registers or a write of three, taking turns, as the lane cycle does
//   5             a connection attempt in progress succeeds
//   6             the PLC closes the connection (or resets it)
//   7             the reply watchdog runs out
//
// After every step the invariants the station relies on are checked; a broken one stops the run.

#include "ModbusFrame.h"
#include "PlcLink.h"
#include "RegisterMirror.h"
#include "TraModBusTCPClient.h"

#include <QCoreApplication>
#include <QSet>
#include <QTcpSocket>

#include <cstdint>
#include <cstring>

namespace {

// A socket whose peer is the fuzz input: it connects when told, hands over the bytes it is given,
// swallows what is written and closes when told.
class ScriptedSocket : public QTcpSocket
{
public:
    void connectToHost(const QString &, quint16, OpenMode = ReadWrite, NetworkLayerProtocol = AnyIPProtocol) override
    {
        moveTo(ConnectingState);
    }
    void disconnectFromHost() override { close(); }
    void close() override
    {
        m_incoming.clear();
        if (openMode() != NotOpen)
            QIODevice::close();
        const bool wasConnected = state() == ConnectedState;
        moveTo(UnconnectedState);
        if (wasConnected)
            Q_EMIT disconnected();
    }
    qint64 bytesAvailable() const override { return m_incoming.size(); }

    void succeed()
    {
        if (state() != ConnectingState)
            return;
        setOpenMode(ReadWrite | Unbuffered);
        moveTo(ConnectedState);
        Q_EMIT connected();
    }
    void peerCloses(bool reset)
    {
        if (state() != ConnectedState)
            return;
        setSocketError(reset ? NetworkError : RemoteHostClosedError);
        Q_EMIT errorOccurred(error());
        close();
    }
    void deliver(const QByteArray &bytes)
    {
        if (state() != ConnectedState)
            return;
        m_incoming += bytes;
        Q_EMIT readyRead();
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 n = std::min<qint64>(maxSize, m_incoming.size());
        std::memcpy(data, m_incoming.constData(), size_t(n));
        m_incoming.remove(0, n);
        return n;
    }
    qint64 writeData(const char *, qint64 size) override { return state() == ConnectedState ? size : -1; }

private:
    void moveTo(SocketState next)
    {
        if (state() == next)
            return;
        setSocketState(next);
        Q_EMIT stateChanged(next);
    }

    QByteArray m_incoming;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv); // timers and signals want one
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    auto *socket = new ScriptedSocket;
    TraModBusTCPClient client(socket);
    client.setAutoConnect(false); // the station only ever asks while connected
    PlcLink link(&client);
    RegisterMirror mirror;
    // The memo never gets the same line twice within a digest period (and a run lasts microseconds).
    QSet<QString> memo;
    QObject::connect(&link, &PlcLink::memoLine, [&memo](const QString &line) {
        const bool stamped = line.size() > 14 && line.at(2) == QLatin1Char(':') && line.at(8) == QLatin1Char('.');
        const QString text = stamped ? line.mid(14) : line;
        if (text.isEmpty() || memo.contains(text))
            __builtin_trap();
        memo.insert(text);
    });

    // What every accepted read must be: six values from a frame of exactly twelve data bytes that
    // answers the read in flight.
    QObject::connect(&client, &TraModBusTCPClient::OnReadHoldingRegisters,
                     [&](TraModBusTCPClient *, const QList<quint16> &values, int count) {
                         const TModBusTCPResponseBuffer &reply = client.responseBuffer();
                         const TModBusTCPRequestBuffer &request = client.sendBuffer();
                         if (count != 6 || values.size() != ModbusFrame::ValueCount
                             || ModbusFrame::recLength(reply.Header) != 15 || reply.MBPData.Bytes[0] != 12
                             || request.FunctionCode != 3 || reply.Header.TransactionID != request.Header.TransactionID)
                             __builtin_trap();
                         for (int i = 0; i < 6; ++i)
                             if (values.at(i) != ModbusFrame::getBE(reply.MBPData.Bytes + 1 + 2 * i))
                                 __builtin_trap();
                         mirror.setInputs(values);
                         // PLC ok follows an accepted read at once; the link is up again.
                         if (!link.HandlePLC() || link.linkDown())
                             __builtin_trap();
                     });
    QObject::connect(&client, &TraModBusTCPClient::OnWriteResult, [&](TraModBusTCPClient *, const QList<quint16> &, int count) {
        const TModBusTCPResponseBuffer &reply = client.responseBuffer();
        if (count != 0 || ModbusFrame::recLength(reply.Header) != 6
            || std::memcmp(reply.MBPData.Bytes, client.sendBuffer().MBPData.Bytes, 4) != 0)
            __builtin_trap();
    });
    bool dropExpected = false;
    QObject::connect(&client, &TraModBusTCPClient::OnReplyRefused, [&](const QString &reason, bool reconnect) {
        if (reason.isEmpty())
            __builtin_trap();
        dropExpected = reconnect;
    });

    bool readNext = false;
    size_t at = 0;
    while (at < size) {
        const uint8_t op = data[at++] % 8;
        dropExpected = false;
        switch (op) {
        case 0:
        case 1:
        case 2:
        case 3: {
            if (at >= size)
                break;
            const size_t length = std::min<size_t>(size - at - 1, 1 + data[at] % 64);
            QByteArray bytes(reinterpret_cast<const char *>(data + at + 1), qsizetype(length));
            at += 1 + length;
            if (op == 3 && bytes.size() >= 2)
                std::memcpy(bytes.data(), &client.sendBuffer().Header.TransactionID, 2);
            socket->deliver(bytes);
            break;
        }
        case 4:
            link.tick();
            if (link.waitingForReply())
                break;
            if (client.State() == TraModBusTCPClient::SocketState::Closed)
                link.connectTo(QStringLiteral("127.0.0.1"));
            else if (client.State() == TraModBusTCPClient::SocketState::Connected) {
                const bool sent = readNext ? client.ReadHoldingRegisters(100, 6)
                                           : client.WriteRegisters(200, {quint16(mirror.answer(RegisterMirror::Output::Answer1)), 1, 0});
                readNext = !readNext;
                if (!sent || !link.waitingForReply())
                    __builtin_trap();
            }
            break;
        case 5:
            socket->succeed();
            break;
        case 6:
            socket->peerCloses(at < size && data[at] & 1);
            break;
        case 7:
            if (link.waitingForReply() && !QMetaObject::invokeMethod(link.TimeOutTimer(), "timeout"))
                __builtin_trap();
            break;
        }
        // A stream out of step is closed before the next step, and a closed link holds no half frame
        // and waits for no reply.
        if (dropExpected && client.State() != TraModBusTCPClient::SocketState::Closed)
            __builtin_trap();
        if (client.State() == TraModBusTCPClient::SocketState::Closed && (client.hasPartialFrame() || link.waitingForReply()))
            __builtin_trap();
    }
    socket->close(); // before the client and the link go
    return 0;
}
