#include "TraModBusTCPClient.h"

#include "ModbusCodec.h"
#include "PlcTexts.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>
#include <cstring>

namespace {

TraModBusTCPClient::SocketState mapState(QAbstractSocket::SocketState state)
{
    using S = TraModBusTCPClient::SocketState;
    switch (state) {
    case QAbstractSocket::UnconnectedState: return S::Closed;
    case QAbstractSocket::HostLookupState: return S::DnsLookup;
    case QAbstractSocket::ConnectingState: return S::Connecting;
    case QAbstractSocket::ConnectedState: return S::Connected;
    case QAbstractSocket::BoundState: return S::Bound;
    case QAbstractSocket::ListeningState: return S::Listening;
    // A closing socket takes no more requests; the station treats it as gone.
    case QAbstractSocket::ClosingState: return S::Closed;
    }
    return S::Invalid;
}

// Why judgeReply refused a reply, in the words of the memo line.
QString refusalReason(const ModbusCodec::Reply &reply)
{
    using Fault = ModbusCodec::Reply::Fault;
    switch (reply.fault) {
    case Fault::OutOfStep:
        return PlcTexts::ReasonLayout.arg(reply.got).arg(reply.expected);
    case Fault::ByteCount:
        return PlcTexts::ReasonByteCount.arg(reply.got).arg(reply.expected);
    case Fault::Echo:
        return PlcTexts::ReasonEcho.arg(reply.got >> 16).arg(reply.got & 0xFFFF).arg(reply.expected >> 16)
            .arg(reply.expected & 0xFFFF);
    case Fault::None:
        break;
    }
    return QString();
}

} // namespace

TraModBusTCPClient::TraModBusTCPClient(QObject *parent)
    : TraModBusTCPClient(new QTcpSocket, parent)
{
}

TraModBusTCPClient::TraModBusTCPClient(QTcpSocket *socket, QObject *parent)
    : QObject(parent), m_socket(socket)
{
    m_socket->setParent(this);
    qRegisterMetaType<TModBusTCPResponseBuffer>();
    connect(m_socket, &QTcpSocket::readyRead, this, &TraModBusTCPClient::DataAvailable);
    connect(m_socket, &QTcpSocket::stateChanged, this, &TraModBusTCPClient::onSocketStateChanged);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &TraModBusTCPClient::onSocketError);
}

TraModBusTCPClient::~TraModBusTCPClient() = default;

bool TraModBusTCPClient::fail(Error error, const QString &text)
{
    m_lastError = error;
    m_lastErrorText = text;
    return false;
}

bool TraModBusTCPClient::Connect()
{
    m_lastError = Error::None;
    m_lastErrorText.clear();
    bool ok = false;
    const uint port = m_port.trimmed().toUInt(&ok);
    if (!ok || port == 0 || port > 65535)
        return fail(Error::ConnectFailed, PlcTexts::InvalidPort.arg(m_port));
    if (m_proto.compare(QLatin1String("tcp"), Qt::CaseInsensitive) != 0)
        return fail(Error::ConnectFailed, PlcTexts::UnsupportedProtocol.arg(m_proto));
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        m_socket->abort();
    m_cutter.clear();
    // Small frames, one in flight: Nagle would only hold each request back.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_socket->connectToHost(m_addr, quint16(port));
    m_lastTransactionId = 0;
    return true;
}

void TraModBusTCPClient::Close()
{
    m_socket->abort();
    m_cutter.clear();
}

bool TraModBusTCPClient::waitForAutoConnection()
{
    if (!Connect())
        return false;
    const QDeadlineTimer deadline(m_timeOut);
    // Keep the event loop running while we wait (timers, socket notifications and input go on);
    // a failed attempt does not end the wait early, only the deadline does.
    while (m_socket->state() != QAbstractSocket::ConnectedState) {
        if (deadline.hasExpired())
            return fail(Error::ConnectTimeout,
                        PlcTexts::ConnectTimeout.arg(m_addr, m_port).arg(m_timeOut));
        QEventLoop loop;
        QTimer::singleShot(std::max<qint64>(1, std::min<qint64>(deadline.remainingTime(), 10)), &loop, &QEventLoop::quit);
        connect(m_socket, &QTcpSocket::connected, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

bool TraModBusTCPClient::sendRequest(quint8 functionCode, quint16 regNo, const quint16 *values, int count, quint16 quantity)
{
    m_lastError = Error::None;
    m_lastErrorText.clear();
    bool openedHere = false;
    if (m_autoConnect && m_socket->state() != QAbstractSocket::ConnectedState) {
        openedHere = true;
        if (!waitForAutoConnection())
            return false; // the attempt goes on; the caller may try again later
    }
    const bool sent = sendFrame(functionCode, regNo, values, count, quantity);
    // A request that had to open the connection closes it again: the reply has nowhere to go.
    if (openedHere)
        m_socket->disconnectFromHost();
    return sent;
}

bool TraModBusTCPClient::sendFrame(quint8 functionCode, quint16 regNo, const quint16 *values, int count, quint16 quantity)
{
    m_lastTransactionId = m_lastTransactionId == 65535 ? 0 : quint16(m_lastTransactionId + 1);
    const int address = int(regNo) + int(m_baseRegister);
    if (address > 65535)
        return fail(Error::AddressRange,
                    PlcTexts::AddressRange.arg(regNo).arg(m_baseRegister));

    const int size = ModbusCodec::buildRequest(m_sendBuffer, m_lastTransactionId, m_unitId, functionCode,
                                               quint16(address), quantity, values, count);
    const QByteArray frame(reinterpret_cast<const char *>(&m_sendBuffer), size);
    const qint64 written = m_socket->write(frame);
    if (written != size)
        return fail(Error::SendFailed, PlcTexts::SendShort
                                           .arg(written).arg(size).arg(m_socket->errorString()));
    m_socket->flush(); // hand the frame to the kernel now, in one send
    Q_EMIT requestSent();
    return true;
}

bool TraModBusTCPClient::ReadHoldingRegisters(quint16 regNo, quint16 blocks)
{
    return sendRequest(3, regNo, nullptr, 0, blocks);
}

bool TraModBusTCPClient::ReadInputRegisters(quint16 regNo, quint16 blocks)
{
    return sendRequest(4, regNo, nullptr, 0, blocks);
}

bool TraModBusTCPClient::ReadCoils(quint16 regNo, quint16 blocks)
{
    return sendRequest(1, regNo, nullptr, 0, blocks);
}

bool TraModBusTCPClient::ReadInputBits(quint16 regNo, quint16 blocks)
{
    return sendRequest(2, regNo, nullptr, 0, blocks);
}

bool TraModBusTCPClient::WriteRegister(quint16 regNo, quint16 value)
{
    return sendRequest(6, regNo, &value, 1, 1);
}

bool TraModBusTCPClient::WriteRegisters(quint16 regNo, const QList<quint16> &registerData)
{
    if (registerData.isEmpty())
        return fail(Error::EmptyData, PlcTexts::NoRegisterValues);
    if (registerData.size() > ModbusFrame::MaxWriteRegisters)
        return fail(Error::TooManyValues, PlcTexts::TooManyRegisters
                                              .arg(registerData.size()).arg(ModbusFrame::MaxWriteRegisters));
    return sendRequest(16, regNo, registerData.constData(), int(registerData.size()), quint16(registerData.size()));
}

bool TraModBusTCPClient::WriteCoil(quint16 regNo, bool value)
{
    const quint16 v = value ? 1 : 0;
    return sendRequest(5, regNo, &v, 1, 1);
}

bool TraModBusTCPClient::WriteCoils(quint16 regNo, quint16 blocks, const QList<bool> &registerData)
{
    if (registerData.isEmpty())
        return fail(Error::EmptyData, PlcTexts::NoCoilValues);
    QList<quint16> values;
    const int count = int(std::min<qsizetype>(registerData.size(), 250)); // a frame holds 250 coils
    values.reserve(count);
    for (int k = 0; k < count; ++k)
        values.append(registerData.at(k) ? 1 : 0);
    return sendRequest(15, regNo, values.constData(), count, blocks);
}

bool TraModBusTCPClient::WriteDWord(quint16 regNo, quint32 value)
{
    return WriteRegisters(regNo, {quint16(value >> 16), quint16(value)});
}

bool TraModBusTCPClient::WriteSingle(quint16 regNo, float value)
{
    quint32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return WriteRegisters(regNo, {quint16(bits), quint16(bits >> 16)});
}

bool TraModBusTCPClient::WriteDouble(quint16 regNo, double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return WriteRegisters(regNo, {quint16(bits), quint16(bits >> 16), quint16(bits >> 32), quint16(bits >> 48)});
}

bool TraModBusTCPClient::WriteString(quint16 regNo, const QByteArray &text)
{
    if (text.isEmpty())
        return fail(Error::EmptyData, PlcTexts::NoText);
    QList<quint16> values;
    for (qsizetype i = 0; i < text.size(); i += 2) {
        const quint8 high = quint8(text.at(i));
        const quint8 low = i + 1 < text.size() ? quint8(text.at(i + 1)) : 0;
        values.append(quint16(high << 8 | low));
    }
    return WriteRegisters(regNo, values);
}

// Decodes the reply held in ResponseBuffer: bit replies give at most 250 bits (extra values are dropped),
// register replies need room for every register; other codes give false. An exception or foreign reply
// raises its event and gives false.
bool TraModBusTCPClient::ReadResponse(QList<quint16> &data)
{
    const quint8 requestCode = m_sendBuffer.FunctionCode;
    const quint8 replyCode = m_responseBuffer.FunctionCode;
    if (replyCode == requestCode) {
        if (replyCode == 1 || replyCode == 2) {
            const int bits = std::min(m_responseBuffer.MBPData.Bytes[0] * 8, 250);
            ModbusCodec::decodeBits(m_responseBuffer, data.data(), int(data.size()), bits);
            return true;
        }
        if (replyCode == 3 || replyCode == 4) {
            const int count = ModbusCodec::registerCount(m_responseBuffer);
            if (data.size() < count)
                return fail(Error::BufferTooSmall,
                            PlcTexts::BufferTooSmall.arg(count).arg(data.size()));
            ModbusCodec::decodeRegisters(m_responseBuffer, data.data(), count);
            return true;
        }
        return false;
    }
    if (replyCode == (requestCode | 0x80))
        Q_EMIT OnResponseError(requestCode, m_responseBuffer.MBPData.Bytes[0], m_responseBuffer);
    else
        Q_EMIT OnResponseMismatch(requestCode, replyCode, m_responseBuffer);
    return false;
}

void TraModBusTCPClient::DataAvailable()
{
    const QByteArray bytes = m_socket->readAll();
    m_bytesReceived += quint64(bytes.size());
    m_cutter.append(bytes);
    TModBusTCPResponseBuffer frame;
    for (;;) {
        switch (m_cutter.next(frame)) {
        case FrameCutter::Result::NeedMore:
            return;
        case FrameCutter::Result::BadHeader:
            refuse(m_cutter.errorText(), true);
            return;
        case FrameCutter::Result::Frame:
            dispatch(frame);
            // A refusal or a handler may have closed the connection; the cutter is empty then.
            break;
        }
    }
}

void TraModBusTCPClient::refuse(const QString &reason, bool outOfStep)
{
    // Reported first, so that whoever follows the link knows why the connection is about to go.
    Q_EMIT OnReplyRefused(reason, outOfStep);
    // Out of step, the next frame would be cut from the middle of this one: a fresh connection is the
    // only way back in.
    if (outOfStep)
        Close();
}

void TraModBusTCPClient::dispatch(const TModBusTCPResponseBuffer &frame)
{
    using Kind = ModbusCodec::Reply::Kind;
    m_responseBuffer = frame;
    const ModbusCodec::Reply reply = ModbusCodec::judgeReply(m_responseBuffer, m_sendBuffer);
    const QList<quint16> values(reply.values.begin(), reply.values.end());
    switch (reply.kind) {
    case Kind::ReadCoils: Q_EMIT OnReadCoils(this, values, reply.count); break;
    case Kind::ReadInputBits: Q_EMIT OnReadInputBits(this, values, reply.count); break;
    case Kind::ReadHoldingRegisters: Q_EMIT OnReadHoldingRegisters(this, values, reply.count); break;
    case Kind::ReadInputRegisters: Q_EMIT OnReadInputRegisters(this, values, reply.count); break;
    case Kind::WriteResult: Q_EMIT OnWriteResult(this, values, 0); break;
    case Kind::ResponseError: Q_EMIT OnResponseError(reply.first, reply.second, m_responseBuffer); break;
    case Kind::ResponseMismatch: Q_EMIT OnResponseMismatch(reply.first, reply.second, m_responseBuffer); break;
    case Kind::Refused: refuse(refusalReason(reply), reply.fault == ModbusCodec::Reply::Fault::OutOfStep); break;
    case Kind::Ignored: break;
    }
}

void TraModBusTCPClient::onSocketStateChanged()
{
    const SocketState newState = mapState(m_socket->state());
    if (newState == m_state)
        return;
    const SocketState oldState = m_state;
    m_state = newState;
    if (newState == SocketState::Connected)
        m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    if (newState == SocketState::Closed)
        m_cutter.clear();
    Q_EMIT OnChangeState(oldState, newState);
}

void TraModBusTCPClient::onSocketError()
{
    // A refused or unreachable PLC is ordinary: the socket falls back to Closed and the next tick tries
    // again, without a memo line. A PLC that hangs up is told by the link, which sees every connection
    // end. Anything else breaking an open connection is reported here, with the socket's own words.
    if (m_state != SocketState::Connected || m_socket->error() == QAbstractSocket::RemoteHostClosedError)
        return;
    Q_EMIT OnBgException(m_socket->errorString());
}
