#pragma once

#include "FrameCutter.h"
#include "ModbusFrame.h"

#include <QList>
#include <QObject>
#include <QString>

class QTcpSocket;

// The station's Modbus TCP client: an event-driven TCP socket that builds a request, sends it in one
// write and returns at once; each whole reply frame that comes back later becomes exactly one signal.
// Only the last request is remembered and every reply is judged against it. A reply is used only when
// its length header, its byte count and the request agree exactly; nothing missing is ever filled in,
// so no value reaches the station that the PLC did not send.
class TraModBusTCPClient : public QObject
{
    Q_OBJECT
public:
    // The socket states the station names; DnsLookup is the name-lookup state.
    enum class SocketState { Invalid, Opened, Bound, Connecting, SocksConnected, Connected, Accepting, Listening, Closed, DnsLookup };
    Q_ENUM(SocketState)

    enum class Error { None, AddressRange, EmptyData, TooManyValues, ConnectTimeout, ConnectFailed, SendFailed, BufferTooSmall };
    Q_ENUM(Error)

    explicit TraModBusTCPClient(QObject *parent = nullptr);
    // Talks through `socket` (taken over) instead of a socket of its own: the fuzz target's stand-in
    // network.
    explicit TraModBusTCPClient(QTcpSocket *socket, QObject *parent = nullptr);
    ~TraModBusTCPClient() override;

    bool AutoConnect() const { return m_autoConnect; }
    void setAutoConnect(bool value) { m_autoConnect = value; }
    quint16 BaseRegister() const { return m_baseRegister; }
    void setBaseRegister(quint16 value) { m_baseRegister = value; }
    quint32 TimeOut() const { return m_timeOut; }
    void setTimeOut(quint32 ms) { m_timeOut = ms; }
    quint8 UnitID() const { return m_unitId; }
    void setUnitID(quint8 value) { m_unitId = value; }
    quint16 LastTransactionID() const { return m_lastTransactionId; }
    QString Addr() const { return m_addr; }
    void setAddr(const QString &value) { m_addr = value; }
    QString Port() const { return m_port; }
    void setPort(const QString &value) { m_port = value; }
    QString Proto() const { return m_proto; }
    void setProto(const QString &value) { m_proto = value; }
    SocketState State() const { return m_state; }

    // Requests: true when the whole frame went to the socket. False: see lastError(); nothing was sent.
    bool ReadHoldingRegisters(quint16 regNo, quint16 blocks);
    bool ReadHoldingRegister(quint16 regNo) { return ReadHoldingRegisters(regNo, 1); }
    bool ReadInputRegisters(quint16 regNo, quint16 blocks);
    bool ReadInputRegister(quint16 regNo) { return ReadInputRegisters(regNo, 1); }
    bool ReadCoils(quint16 regNo, quint16 blocks);
    bool ReadCoil(quint16 regNo) { return ReadCoils(regNo, 1); }
    bool ReadInputBits(quint16 regNo, quint16 blocks);
    bool ReadDWord(quint16 regNo) { return ReadHoldingRegisters(regNo, 2); }
    bool ReadSingle(quint16 regNo) { return ReadHoldingRegisters(regNo, 2); }
    bool ReadDouble(quint16 regNo) { return ReadHoldingRegisters(regNo, 4); }
    bool ReadString(quint16 regNo, quint16 length) { return ReadHoldingRegisters(regNo, quint16(length / 2 + length % 2)); }
    bool WriteRegister(quint16 regNo, quint16 value);
    bool WriteRegisters(quint16 regNo, const QList<quint16> &registerData);
    bool WriteCoil(quint16 regNo, bool value);
    bool WriteCoils(quint16 regNo, quint16 blocks, const QList<bool> &registerData);
    bool WriteDWord(quint16 regNo, quint32 value);
    bool WriteSingle(quint16 regNo, float value);
    bool WriteDouble(quint16 regNo, double value);
    bool WriteString(quint16 regNo, const QByteArray &text);

    // Starts a connection to Addr:Port and resets the transaction identifier; returns before it is made.
    bool Connect();
    // Shuts the connection down in both directions and closes the socket at once; pending bytes are dropped.
    void Close();
    // Decodes the reply already held into `data` without reading the socket (see the .cpp for the rules).
    bool ReadResponse(QList<quint16> &data);

    Error lastError() const { return m_lastError; }
    QString lastErrorText() const { return m_lastErrorText; }
    bool hasPartialFrame() const { return m_cutter.pending() > 0; }
    quint64 bytesReceived() const { return m_bytesReceived; } // since construction, for diagnostics
    const TModBusTCPRequestBuffer &sendBuffer() const { return m_sendBuffer; }
    const TModBusTCPResponseBuffer &responseBuffer() const { return m_responseBuffer; }
    QTcpSocket *socket() const { return m_socket; }

Q_SIGNALS:
    void OnReadCoils(TraModBusTCPClient *sender, const QList<quint16> &buffer, int count);
    void OnReadInputBits(TraModBusTCPClient *sender, const QList<quint16> &buffer, int count);
    void OnReadHoldingRegisters(TraModBusTCPClient *sender, const QList<quint16> &buffer, int count);
    void OnReadInputRegisters(TraModBusTCPClient *sender, const QList<quint16> &buffer, int count);
    void OnWriteResult(TraModBusTCPClient *sender, const QList<quint16> &buffer, int count);
    void OnResponseError(quint8 functionCode, quint8 errorCode, const TModBusTCPResponseBuffer &responseBuffer);
    void OnResponseMismatch(quint8 requestFunctionCode, quint8 responseFunctionCode,
                            const TModBusTCPResponseBuffer &responseBuffer);
    void OnChangeState(TraModBusTCPClient::SocketState oldState, TraModBusTCPClient::SocketState newState);
    void OnBgException(const QString &message);
    // A whole reply that was not used: its length header, byte count or echo disagree with each other
    // or with the request (see ModbusCodec::judgeReply), or its header is broken. It counts as no
    // reply: no event above is raised for it. When `reconnect` is true the stream was out of step and
    // the client closes the connection right after this signal.
    void OnReplyRefused(const QString &reason, bool reconnect);
    void requestSent(); // a whole request frame went to the socket; the reply watchdog starts on it

private:
    bool sendRequest(quint8 functionCode, quint16 regNo, const quint16 *values, int count, quint16 quantity);
    bool sendFrame(quint8 functionCode, quint16 regNo, const quint16 *values, int count, quint16 quantity);
    bool waitForAutoConnection();
    bool fail(Error error, const QString &text);
    void DataAvailable();
    void dispatch(const TModBusTCPResponseBuffer &frame);
    void refuse(const QString &reason, bool outOfStep);
    void onSocketStateChanged();
    void onSocketError();

    QTcpSocket *m_socket;
    FrameCutter m_cutter;
    TModBusTCPRequestBuffer m_sendBuffer{};
    TModBusTCPResponseBuffer m_responseBuffer{};
    bool m_autoConnect = true;
    quint16 m_baseRegister = 0;
    quint32 m_timeOut = 500;
    quint8 m_unitId = 255;
    quint16 m_lastTransactionId = 0;
    QString m_addr;
    QString m_port = QStringLiteral("502");
    QString m_proto = QStringLiteral("tcp");
    SocketState m_state = SocketState::Closed;
    quint64 m_bytesReceived = 0;
    Error m_lastError = Error::None;
    QString m_lastErrorText;
};

Q_DECLARE_METATYPE(TModBusTCPResponseBuffer)
