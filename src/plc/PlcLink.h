#pragma once

#include "MemoDigest.h"
#include "TraModBusTCPClient.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <map>
#include <optional>

// Keeps the station's Modbus client connected to the PLC, without widgets: the main window binds its
// handlers to these calls and shows what the signals say (memo lines, the state caption, the PLC ok lamp).
// It never sends a request itself; the lane cycle does, and the reply watchdog follows those requests.
//
// It also judges the link's health for whoever warns the operator: whether the PLC has answered a read
// within the PLC ok period, whether the connection has been lost since it last did, and which requests
// the PLC refuses with an exception reply. The link's own memo lines go through a MemoDigest, so a
// failure that repeats ten times a second is one line with a count, not thousands.
class PlcLink : public QObject
{
    Q_OBJECT
public:
    static constexpr int ReplyTimeoutMs = 500;
    static constexpr int HealthTicks = 10;

    explicit PlcLink(TraModBusTCPClient *client, QObject *parent = nullptr);

    // The PLC's TCP port; 502 unless the settings file names another one.
    void setPort(quint16 port) { m_port = port; }
    quint16 port() const { return m_port; }
    // Where the PLC's address is read, at every connection attempt (the Settings row's Ip).
    void setAddressSource(std::function<QString()> source) { m_addressSource = std::move(source); }

    // Closes whatever is open and, if the address from the address source is acceptable, starts a new
    // connection to it. Returns at once; every failure becomes a memo line.
    void Connect();
    // The same with an address given directly.
    void connectTo(const QString &ip);
    // The close sequence: shut the connection down and close the socket.
    void shutdown();

    static QString stateCaption(TraModBusTCPClient::SocketState state); // null for the name lookup
    static QString bgExceptionLine(const QString &message);

    QTimer *TimeOutTimer() { return &m_timeOutTimer; }
    bool waitingForReply() const { return m_timeOutTimer.isActive(); }

    // PLC ok: a read reply came within the last HealthTicks ticks.
    bool HandlePLC() const { return m_handlePlc; }
    // No connection now, or the connection has been lost since the PLC last answered a read (so a
    // link that comes back is healthy again only once the PLC answers). True until the first answer.
    bool linkDown() const { return m_linkDown; }
    // The exception code the PLC answers this function with, while it does.
    std::optional<quint8> refusal(quint8 functionCode) const;

    // One cycle tick: counts the link-health lamp down (it goes dark after HealthTicks ticks without a
    // read reply) and writes the count lines of repeated events that are due.
    void tick();

Q_SIGNALS:
    void memoLine(const QString &line);
    void captionChanged(const QString &caption);
    void handlePlcChanged(bool lit);
    // Any of HandlePLC, linkDown and the refusals changed.
    void healthChanged();

private:
    void PlcChangeState(TraModBusTCPClient::SocketState oldState, TraModBusTCPClient::SocketState newState);
    void PlcBgException(const QString &message);
    void PlcReplyRefused(const QString &reason, bool reconnect);
    void PlcResponseError(quint8 functionCode, quint8 exceptionCode);
    void TimeOutTimerTimer();
    void replyArrived();
    void requestAnswered();
    void closeOnPurpose();
    // A time-stamped link event through the digest; `text` is the event without the stamp.
    void event(const QString &text);
    static QString stamped(const QString &text);
    void setHandlePLC(bool value);
    void setLinkDown(bool value);

    TraModBusTCPClient *m_client;
    QTimer m_timeOutTimer;
    MemoDigest m_digest;
    std::function<QString()> m_addressSource;
    quint16 m_port = 502;
    bool m_handlePlc = false;
    int m_timeOut = 0; // countdown of the PLC ok lamp, in cycle ticks
    bool m_linkDown = true;
    bool m_lossReported = false; // the end of the current connection needs no line of its own
    std::map<quint8, quint8> m_refusals; // function code -> exception code
};
