/*
 * Relays Modbus TCP between each station connection and a Modbus server on a loopback port,
 * applying switchable faults on the way. onNewConnection pairs every accepted client socket with
 * its own backend socket. forwardRequests cuts buffered client bytes into whole request frames and
 * either passes each one on or answers it with an exception itself. forwardReply delivers backend
 * bytes to the client according to the silent, broken-header, reset, late and split settings. The
 * fault settings are plain members shared by all connections and are read as each frame or reply
 * passes, so a change also affects open connections.
 */
#include "FaultProxy.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>
#include <sys/socket.h>

// Delay between the two halves of a split reply, added on top of any late delay.
static constexpr int SplitGapMs = 30;
// The length field in bytes 4 and 5 counts everything after these six bytes.
static constexpr int HeaderLength = 6; // transaction id, protocol id, length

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
    // Client sockets are found by the object name set in onNewConnection, because accepted sockets
    // are children of the server.
    const auto clients = m_server->findChildren<QTcpSocket *>(QStringLiteral("client"));
    for (QTcpSocket *client : clients)
        client->abort();
}

void FaultProxy::setRefusal(quint8 functionCode, quint8 exceptionCode)
{
    // Function code 3 selects the read refusal; any other code, not only 16, sets the write
    // refusal.
    if (functionCode == 3)
        m_refusedRead = exceptionCode;
    else
        m_refusedWrite = exceptionCode;
}

void FaultProxy::setHangUp(bool on)
{
    m_hangUp = on;
    // Turning it off leaves closed connections closed; only new connections get through again.
    if (!on)
        return;
    const auto clients = m_server->findChildren<QTcpSocket *>(QStringLiteral("client"));
    for (QTcpSocket *client : clients)
        client->disconnectFromHost();
}

void FaultProxy::resetConnection(QTcpSocket *socket)
{
    // Closing with a zero linger time sends a reset instead of an orderly end.
    const linger noLinger{1, 0};
    ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &noLinger, sizeof noLinger);
    socket->abort();
}

void FaultProxy::onNewConnection()
{
    // Drains every pending connection, since one signal can stand for several.
    while (QTcpSocket *client = m_server->nextPendingConnection()) {
        // This name is how dropAll and setHangUp find client sockets.
        client->setObjectName(QStringLiteral("client"));
        client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        const QString peer = client->peerAddress().toString() + QLatin1Char(':') + QString::number(client->peerPort());
        Q_EMIT event(QStringLiteral("connected ") + peer);
        // The client is deleted on disconnect; the backend socket and every lambda below use the
        // client as parent or context, so they go with it.
        connect(client, &QTcpSocket::disconnected, client, [this, client, peer] {
            Q_EMIT event(QStringLiteral("disconnected ") + peer);
            client->deleteLater();
        });
        // While hanging up, a new connection is closed before any backend is opened.
        if (m_hangUp) {
            client->disconnectFromHost();
            continue;
        }
        auto *backend = new QTcpSocket(client);
        backend->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // Shared by the two lambdas below: bytes that arrive before the backend has connected wait
        // here and are flushed once it connects.
        auto pending = std::make_shared<QByteArray>(); // request bytes not yet forwarded

        connect(backend, &QTcpSocket::connected, client, [this, client, backend, pending] {
            forwardRequests(client, backend, *pending);
        });
        connect(client, &QTcpSocket::readyRead, client, [this, client, backend, pending] {
            pending->append(client->readAll());
            if (backend->state() == QAbstractSocket::ConnectedState)
                forwardRequests(client, backend, *pending);
        });
        connect(backend, &QTcpSocket::readyRead, client, [this, client, backend] {
            forwardReply(client, backend->readAll());
        });
        // A backend that closes takes its client connection down with it.
        connect(backend, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
        backend->connectToHost(QHostAddress::LocalHost, m_backendPort);
    }
}

void FaultProxy::forwardRequests(QTcpSocket *client, QTcpSocket *backend, QByteArray &pending)
{
    // Whole request frames only, so that a refused one can be answered in place of the server.
    while (pending.size() >= HeaderLength) {
        // Big-endian length: for example, bytes 00 06 give 6, so the frame is 12 bytes with the
        // function code at index 7.
        const int length = quint8(pending.at(4)) << 8 | quint8(pending.at(5));
        // An incomplete frame stays in pending until more bytes arrive.
        if (pending.size() < HeaderLength + length)
            return;
        const QByteArray frame = pending.left(HeaderLength + length);
        pending.remove(0, frame.size());
        // A frame too short to hold a function code counts as function 0 and is never refused.
        const quint8 function = frame.size() > 7 ? quint8(frame.at(7)) : 0;
        // Only functions 3 and 16 can be refused; a refusal code of 0 means pass through.
        const quint8 refusal = function == 3 ? m_refusedRead : function == 16 ? m_refusedWrite : 0;
        if (refusal == 0) {
            backend->write(frame);
            continue;
        }
        Q_EMIT event(QStringLiteral("refused %1 %2").arg(function).arg(refusal));
        QByteArray reply = frame.left(4);
        // The request's transaction and protocol identifiers come first, then length 3 covering
        // the unit identifier, the function with its high bit set, and the exception code; for
        // example, function 3 refused with 2 gives function byte 0x83.
        reply.append(char(0)).append(char(3)).append(frame.at(6)).append(char(function | 0x80)).append(char(refusal));
        client->write(reply);
        client->flush();
    }
}

void FaultProxy::forwardReply(QTcpSocket *client, const QByteArray &bytes)
{
    // Faults are checked in this order, so silent wins over a broken header, which wins over
    // reset, which wins over late and split.
    if (m_silent)
        return;
    if (m_brokenHeader && bytes.size() >= 2) {
        // The reply's own identifier, then a protocol identifier no Modbus device sends.
        client->write(bytes.left(2) + QByteArray::fromHex("0007 000F FF 03 0C"));
        client->flush();
        return;
    }
    if (m_reset) {
        // Sends only the first half, for example 5 of 11 bytes, then resets so the client sees a
        // cut-off reply.
        client->write(bytes.left(bytes.size() / 2));
        client->flush();
        resetConnection(client);
        return;
    }
    // The delayed sends run after this returns, so each one checks that the client still exists
    // and is connected.
    QPointer<QTcpSocket> target(client);
    auto send = [target](const QByteArray &part) {
        if (target && target->state() == QAbstractSocket::ConnectedState) {
            target->write(part);
            target->flush();
        }
    };
    // With split on, an 11-byte reply goes out as 5 bytes after m_lateMs and the other 6 bytes
    // SplitGapMs later.
    const QByteArray first = m_split ? bytes.left(bytes.size() / 2) : bytes;
    const QByteArray rest = m_split ? bytes.mid(bytes.size() / 2) : QByteArray();
    if (m_lateMs > 0)
        QTimer::singleShot(m_lateMs, client, [send, first] { send(first); });
    else
        send(first);
    if (!rest.isEmpty())
        QTimer::singleShot(m_lateMs + SplitGapMs, client, [send, rest] { send(rest); });
}
