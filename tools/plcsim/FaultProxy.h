#pragma once

#include <QHostAddress>
#include <QObject>

class QTcpServer;
class QTcpSocket;

// Sits between the station and the Modbus server and passes whole frames both ways, so the simulator can
// do to the connection what a PLC, a switch or a cable can: drop it, stop answering, answer late, hand a
// reply over in two pieces, refuse a request with an exception reply, hang up on every connection,
// reset in the middle of a reply or send a broken header. The Modbus server itself gives no access to
// its sockets.
class FaultProxy : public QObject
{
    Q_OBJECT
public:
    FaultProxy(quint16 backendPort, QObject *parent = nullptr);

    bool listen(const QHostAddress &address, quint16 port);
    quint16 serverPort() const;
    QString errorString() const;

    void dropAll();
    void setSilent(bool on) { m_silent = on; }
    void setLateMs(int ms) { m_lateMs = ms; }
    void setSplit(bool on) { m_split = on; }
    // Requests of this function code are answered with this exception code instead of being served
    // (0: served again).
    void setRefusal(quint8 functionCode, quint8 exceptionCode);
    // On: closes the open connections and every new one as soon as it is made.
    void setHangUp(bool on);
    void setReset(bool on) { m_reset = on; }
    void setBrokenHeader(bool on) { m_brokenHeader = on; }

Q_SIGNALS:
    void event(const QString &line);

private:
    void onNewConnection();
    void forwardRequests(QTcpSocket *client, QTcpSocket *backend, QByteArray &pending);
    void forwardReply(QTcpSocket *client, const QByteArray &bytes);
    static void resetConnection(QTcpSocket *socket);

    QTcpServer *m_server;
    quint16 m_backendPort;
    bool m_silent = false;
    int m_lateMs = 0;
    bool m_split = false;
    quint8 m_refusedRead = 0;
    quint8 m_refusedWrite = 0;
    bool m_hangUp = false;
    bool m_reset = false;
    bool m_brokenHeader = false;
};
