#include "PlcLink.h"

#include "Clock.h"
#include "IsWrongIP.h"

PlcLink::PlcLink(TraModBusTCPClient *client, QObject *parent)
    : QObject(parent), m_client(client)
{
    m_timeOutTimer.setSingleShot(true);
    m_timeOutTimer.setInterval(ReplyTimeoutMs);
    connect(&m_timeOutTimer, &QTimer::timeout, this, &PlcLink::TimeOutTimerTimer);
    connect(m_client, &TraModBusTCPClient::requestSent, &m_timeOutTimer, qOverload<>(&QTimer::start));
    connect(m_client, &TraModBusTCPClient::OnChangeState, this, &PlcLink::PlcChangeState);
    connect(m_client, &TraModBusTCPClient::OnBgException, this, &PlcLink::PlcBgException);
    connect(m_client, &TraModBusTCPClient::OnWriteResult, this, &PlcLink::replyArrived);
    connect(m_client, &TraModBusTCPClient::OnResponseError, this, &PlcLink::replyArrived);
    connect(m_client, &TraModBusTCPClient::OnReadHoldingRegisters, this,
            [this](TraModBusTCPClient *, const QList<quint16> &, int count) {
                replyArrived();
                if (count == 6) {
                    m_timeOut = HealthTicks;
                    setHandlePLC(true);
                }
            });
}

void PlcLink::Connect(const QString &ip)
{
    m_client->Close();
    m_client->setProto(QStringLiteral("tcp"));
    if (IsWrongIP(ip))
        return; // nothing tried, nothing shown; the next tick checks again
    m_client->setPort(QString::number(m_port));
    m_client->setAddr(ip);
    m_client->setBaseRegister(0);
    if (!m_client->Connect())
        Q_EMIT memoLine(m_client->lastErrorText());
}

void PlcLink::shutdown()
{
    m_timeOutTimer.stop();
    m_client->Close();
}

QString PlcLink::stateCaption(TraModBusTCPClient::SocketState state)
{
    using S = TraModBusTCPClient::SocketState;
    switch (state) {
    case S::Invalid: return QStringLiteral("Invalid state");
    case S::Opened: return QStringLiteral("Opened");
    case S::Bound: return QStringLiteral("Bound");
    case S::Connecting: return QStringLiteral("Connecting...");
    case S::SocksConnected: return QStringLiteral("SocksConnected");
    case S::Connected: return QStringLiteral("Connected");
    case S::Accepting: return QStringLiteral("Accepting");
    case S::Listening: return QStringLiteral("Listening");
    case S::Closed: return QStringLiteral("Closed");
    case S::DnsLookup: break;
    }
    return QString();
}

QString PlcLink::bgExceptionLine(const QString &message)
{
    return Clock::now().toString(QStringLiteral("HH:mm:ss.zzz")) + QStringLiteral("  BgException> ") + message;
}

void PlcLink::PlcChangeState(TraModBusTCPClient::SocketState, TraModBusTCPClient::SocketState newState)
{
    // A lost connection has no reply to wait for; the cycle must be free to reconnect at once.
    if (newState == TraModBusTCPClient::SocketState::Closed)
        m_timeOutTimer.stop();
    const QString caption = stateCaption(newState);
    if (!caption.isNull())
        Q_EMIT captionChanged(caption);
}

void PlcLink::PlcBgException(const QString &message)
{
    Q_EMIT memoLine(bgExceptionLine(message));
}

void PlcLink::TimeOutTimerTimer()
{
    m_timeOutTimer.stop();
    Q_EMIT memoLine(QStringLiteral("Plc timout."));
    // Half a frame and then silence: the rest may still come, and would be read as the start of the
    // next reply. Dropping the connection puts the stream back in step.
    if (m_client->hasPartialFrame())
        m_client->Close();
}

void PlcLink::replyArrived()
{
    m_timeOutTimer.stop();
}

void PlcLink::tick()
{
    if (m_timeOut > 0 && --m_timeOut == 0)
        setHandlePLC(false);
}

void PlcLink::setHandlePLC(bool value)
{
    if (value == m_handlePlc)
        return;
    m_handlePlc = value;
    Q_EMIT handlePlcChanged(value);
}
