#include "FaultProxy.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

static constexpr int SplitGapMs = 30;

FaultProxy::FaultProxy(quint16 backendPort, QObject *parent)
    : QObject(parent), m_server(new QTcpServer(this)), m_backendPort(backendPort)
{
    connect(m_server, &QTcpServer::newConnection, this, &FaultProxy::onNewConnection);
}

bool FaultProxy::listen(const QHostAddress &address, quint16 port)
{
    return m_server->listen(address, port);
}

quint16 FaultProxy::serverPort() const { return m_server->serverPort(); }
QString FaultProxy::errorString() const { return m_server->errorString(); }

void FaultProxy::dropAll()
{
    const auto clients = m_server->findChildren<QTcpSocket *>(QStringLiteral("client"));
    for (QTcpSocket *client : clients)
        client->abort();
}

void FaultProxy::onNewConnection()
{
    while (QTcpSocket *client = m_server->nextPendingConnection()) {
        client->setObjectName(QStringLiteral("client"));
        client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        auto *backend = new QTcpSocket(client);
        backend->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        auto pending = std::make_shared<QByteArray>(); // requests that came before the backend was connected
        const QString peer = client->peerAddress().toString() + QLatin1Char(':') + QString::number(client->peerPort());
        Q_EMIT event(QStringLiteral("connected ") + peer);

        connect(backend, &QTcpSocket::connected, client, [backend, pending] {
            if (!pending->isEmpty())
                backend->write(*pending);
            pending->clear();
        });
        connect(client, &QTcpSocket::readyRead, client, [client, backend, pending] {
            const QByteArray bytes = client->readAll();
            if (backend->state() == QAbstractSocket::ConnectedState)
                backend->write(bytes);
            else
                pending->append(bytes);
        });
        connect(backend, &QTcpSocket::readyRead, client, [this, client, backend] {
            forwardReply(client, backend->readAll());
        });
        connect(backend, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
        connect(client, &QTcpSocket::disconnected, client, [this, client, peer] {
            Q_EMIT event(QStringLiteral("disconnected ") + peer);
            client->deleteLater();
        });
        backend->connectToHost(QHostAddress::LocalHost, m_backendPort);
    }
}

void FaultProxy::forwardReply(QTcpSocket *client, const QByteArray &bytes)
{
    if (m_silent)
        return;
    QPointer<QTcpSocket> target(client);
    auto send = [target](const QByteArray &part) {
        if (target && target->state() == QAbstractSocket::ConnectedState) {
            target->write(part);
            target->flush();
        }
    };
    const QByteArray first = m_split ? bytes.left(bytes.size() / 2) : bytes;
    const QByteArray rest = m_split ? bytes.mid(bytes.size() / 2) : QByteArray();
    if (m_lateMs > 0)
        QTimer::singleShot(m_lateMs, client, [send, first] { send(first); });
    else
        send(first);
    if (!rest.isEmpty())
        QTimer::singleShot(m_lateMs + SplitGapMs, client, [send, rest] { send(rest); });
}
