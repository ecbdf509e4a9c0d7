#pragma once

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <sys/socket.h>

// A stand-in PLC on 127.0.0.1 for the tests: records the exact bytes it receives and sends exactly the
// bytes a test gives it, one write per chunk.
class FakePlc : public QObject
{
    Q_OBJECT
public:
    FakePlc()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
                m_peer = s;
                ++connections;
                received.clear();
                connect(s, &QTcpSocket::readyRead, this, [this, s] {
                    if (s != m_peer)
                        return;
                    received += s->readAll();
                    Q_EMIT bytesArrived();
                });
                Q_EMIT peerConnected();
            }
        });
    }
    bool listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
    quint16 port() const { return m_server.serverPort(); }
    bool hasPeer() const { return m_peer && m_peer->state() == QAbstractSocket::ConnectedState; }
    void send(const QByteArray &bytes)
    {
        m_peer->write(bytes);
        m_peer->flush();
    }
    void closePeer() { m_peer->disconnectFromHost(); }
    // Ends the connection with a reset (RST) instead of an orderly close.
    void resetPeer()
    {
        const linger noLinger{1, 0};
        ::setsockopt(int(m_peer->socketDescriptor()), SOL_SOCKET, SO_LINGER, &noLinger, sizeof noLinger);
        m_peer->abort();
    }
    void stopListening() { m_server.close(); }

Q_SIGNALS:
    void peerConnected();
    void bytesArrived();

public:
    QByteArray received;
    int connections = 0;

private:
    QTcpServer m_server;
    QPointer<QTcpSocket> m_peer;
};
