#pragma once

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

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
                    if (s == m_peer)
                        received += s->readAll();
                });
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
    void stopListening() { m_server.close(); }

    QByteArray received;
    int connections = 0;

private:
    QTcpServer m_server;
    QPointer<QTcpSocket> m_peer;
};
