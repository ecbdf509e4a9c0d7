#pragma once

#include <QHostAddress>
#include <QObject>

class QTcpServer;
class QTcpSocket;

// Sits between the station and the Modbus server and passes bytes both ways, so the simulator can do to
// the connection what a PLC, a switch or a cable can: drop it, stop answering, answer late, or hand a
// reply over in two pieces. The Modbus server itself gives no access to its sockets.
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

Q_SIGNALS:
    void event(const QString &line);

private:
    void onNewConnection();
    void forwardReply(QTcpSocket *client, const QByteArray &bytes);

    QTcpServer *m_server;
    quint16 m_backendPort;
    bool m_silent = false;
    int m_lateMs = 0;
    bool m_split = false;
};
