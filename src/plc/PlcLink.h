#pragma once

#include "TraModBusTCPClient.h"

#include <QObject>
#include <QTimer>

// Keeps the station's Modbus client connected to the PLC, without widgets: the main window binds its
// handlers to these calls and shows what the signals say (memo lines, the state caption, the PLC ok lamp).
// It never sends a request itself; the lane cycle does, and the reply watchdog follows those requests.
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

    // Closes whatever is open and, if `ip` is an acceptable address, starts a new connection to it.
    // Returns at once; every failure becomes a memo line.
    void Connect(const QString &ip);
    // The close sequence: shut the connection down and close the socket.
    void shutdown();

    static QString stateCaption(TraModBusTCPClient::SocketState state); // null for the name lookup
    static QString bgExceptionLine(const QString &message);

    QTimer *TimeOutTimer() { return &m_timeOutTimer; }
    bool waitingForReply() const { return m_timeOutTimer.isActive(); }

    bool HandlePLC() const { return m_handlePlc; }
    // One cycle tick: counts the link-health lamp down; it goes dark after HealthTicks ticks without a
    // read reply of six values.
    void tick();

Q_SIGNALS:
    void memoLine(const QString &line);
    void captionChanged(const QString &caption);
    void handlePlcChanged(bool lit);

private:
    void PlcChangeState(TraModBusTCPClient::SocketState oldState, TraModBusTCPClient::SocketState newState);
    void PlcBgException(const QString &message);
    void TimeOutTimerTimer();
    void replyArrived();
    void setHandlePLC(bool value);

    TraModBusTCPClient *m_client;
    QTimer m_timeOutTimer;
    quint16 m_port = 502;
    bool m_handlePlc = false;
    int m_timeOut = 0; // countdown of the PLC ok lamp, in cycle ticks
};
