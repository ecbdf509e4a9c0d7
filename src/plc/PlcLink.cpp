#include "PlcLink.h"

#include "Clock.h"
#include "IsWrongIP.h"
#include "PlcTexts.h"

PlcLink::PlcLink(TraModBusTCPClient *client, QObject *parent)
    : QObject(parent), m_client(client), m_digest([this](const QString &line) { Q_EMIT memoLine(line); })
{
    m_timeOutTimer.setSingleShot(true);
    m_timeOutTimer.setInterval(ReplyTimeoutMs);
    connect(&m_timeOutTimer, &QTimer::timeout, this, &PlcLink::TimeOutTimerTimer);
    connect(m_client, &TraModBusTCPClient::requestSent, &m_timeOutTimer, qOverload<>(&QTimer::start));
    connect(m_client, &TraModBusTCPClient::OnChangeState, this, &PlcLink::PlcChangeState);
    connect(m_client, &TraModBusTCPClient::OnBgException, this, &PlcLink::PlcBgException);
    connect(m_client, &TraModBusTCPClient::OnReplyRefused, this, &PlcLink::PlcReplyRefused);
    connect(m_client, &TraModBusTCPClient::OnResponseError, this,
            [this](quint8 function, quint8 code, const TModBusTCPResponseBuffer &) { PlcResponseError(function, code); });
    connect(m_client, &TraModBusTCPClient::OnWriteResult, this, &PlcLink::requestAnswered);
    connect(m_client, &TraModBusTCPClient::OnReadHoldingRegisters, this, [this] {
        // Healthy first, then the refusal ends: whoever follows healthChanged never sees a moment in
        // which the link looks silent between the two.
        m_timeOut = HealthTicks;
        setHandlePLC(true);
        setLinkDown(false);
        requestAnswered();
    });
}

void PlcLink::Connect()
{
    connectTo(m_addressSource ? m_addressSource() : QString());
}

void PlcLink::connectTo(const QString &ip)
{
    closeOnPurpose();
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
    closeOnPurpose();
}

void PlcLink::closeOnPurpose()
{
    if (m_client->State() == TraModBusTCPClient::SocketState::Connected)
        m_lossReported = true; // the station closes it itself: no "connection lost" line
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

QString PlcLink::stamped(const QString &text)
{
    return Clock::now().toString(PlcTexts::StampFormat) + QStringLiteral("  ") + text;
}

QString PlcLink::bgExceptionLine(const QString &message)
{
    return Clock::now().toString(PlcTexts::StampFormat) + PlcTexts::BgExceptionMark + message;
}

void PlcLink::event(const QString &text)
{
    m_digest.report(text, stamped(text));
}

void PlcLink::PlcChangeState(TraModBusTCPClient::SocketState oldState, TraModBusTCPClient::SocketState newState)
{
    using S = TraModBusTCPClient::SocketState;
    if (newState == S::Connected)
        m_lossReported = false;
    if (newState == S::Closed) {
        // A lost connection has no reply to wait for; the cycle must be free to reconnect at once.
        m_timeOutTimer.stop();
        // Every connection that ends is shown once: a plain close or a reset by the PLC reports no
        // error of its own.
        if (oldState == S::Connected && !m_lossReported)
            event(PlcTexts::ConnectionLost.arg(PlcTexts::PeerClosed));
        m_lossReported = false;
        setLinkDown(true);
    }
    const QString caption = stateCaption(newState);
    if (!caption.isNull())
        Q_EMIT captionChanged(caption);
}

void PlcLink::PlcBgException(const QString &message)
{
    if (m_client->State() == TraModBusTCPClient::SocketState::Connected)
        m_lossReported = true; // the socket closes itself after this
    m_digest.report(PlcTexts::BgExceptionMark.trimmed() + QLatin1Char(' ') + message, bgExceptionLine(message));
}

void PlcLink::PlcReplyRefused(const QString &reason, bool reconnect)
{
    if (reconnect)
        m_lossReported = true;
    event((reconnect ? PlcTexts::ReplyRefusedReconnect : PlcTexts::ReplyRefused).arg(reason));
    // Not an answer: the watchdog goes on, PLC ok is not refreshed.
}

void PlcLink::PlcResponseError(quint8 functionCode, quint8 exceptionCode)
{
    replyArrived();
    auto it = m_refusals.find(functionCode);
    if (it != m_refusals.end() && it->second == exceptionCode)
        return; // still the same refusal: said already
    m_refusals[functionCode] = exceptionCode;
    // Through the digest as well: a PLC that refuses and serves by turns must not flood the memo either.
    event(PlcTexts::ExceptionsStart.arg(PlcTexts::functionName(functionCode))
              .arg(functionCode)
              .arg(exceptionCode)
              .arg(PlcTexts::exceptionName(exceptionCode)));
    Q_EMIT healthChanged();
}

void PlcLink::requestAnswered()
{
    replyArrived();
    const quint8 functionCode = m_client->sendBuffer().FunctionCode;
    auto it = m_refusals.find(functionCode);
    if (it == m_refusals.end())
        return;
    m_refusals.erase(it);
    event(PlcTexts::ExceptionsStop.arg(PlcTexts::functionName(functionCode)).arg(functionCode));
    Q_EMIT healthChanged();
}

std::optional<quint8> PlcLink::refusal(quint8 functionCode) const
{
    const auto it = m_refusals.find(functionCode);
    if (it == m_refusals.end())
        return std::nullopt;
    return it->second;
}

void PlcLink::TimeOutTimerTimer()
{
    m_timeOutTimer.stop();
    m_digest.report(PlcTexts::Timeout, PlcTexts::Timeout);
    // Half a frame and then silence: the rest may still come, and would be read as the start of the
    // next reply. Dropping the connection puts the stream back in step.
    if (m_client->hasPartialFrame()) {
        event(PlcTexts::ReplyRefusedReconnect.arg(PlcTexts::ReasonPartial));
        closeOnPurpose();
    }
}

void PlcLink::replyArrived()
{
    m_timeOutTimer.stop();
}

void PlcLink::tick()
{
    if (m_timeOut > 0 && --m_timeOut == 0)
        setHandlePLC(false);
    m_digest.poll();
}

void PlcLink::setHandlePLC(bool value)
{
    if (value == m_handlePlc)
        return;
    m_handlePlc = value;
    Q_EMIT handlePlcChanged(value);
    Q_EMIT healthChanged();
}

void PlcLink::setLinkDown(bool value)
{
    if (value == m_linkDown)
        return;
    m_linkDown = value;
    Q_EMIT healthChanged();
}
