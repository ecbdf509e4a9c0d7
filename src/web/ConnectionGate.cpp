#include "ConnectionGate.h"

#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

#include <unistd.h>

namespace {

const char *const TargetProperty = "webTarget";
const char *const TimerName = "webDeadline";
// The one path a WebSocket upgrade is taken on.
const QByteArray UpgradePath = QByteArrayLiteral("/ws");

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 400: return QByteArrayLiteral("Bad Request");
    case 404: return QByteArrayLiteral("Not Found");
    case 405: return QByteArrayLiteral("Method Not Allowed");
    case 414: return QByteArrayLiteral("URI Too Long");
    case 431: return QByteArrayLiteral("Request Header Fields Too Large");
    }
    return QByteArrayLiteral("Error");
}

// The end of the head (the blank line), and where the blank line starts; -1 while it has not come.
qsizetype headEnd(const QByteArray &data, qsizetype *blankAt)
{
    for (qsizetype i = data.indexOf('\n'); i >= 0; i = data.indexOf('\n', i + 1)) {
        const qsizetype next = i + 1;
        if (next < data.size() && data.at(next) == '\n') {
            *blankAt = i + 1;
            return next + 1;
        }
        if (next + 1 < data.size() && data.at(next) == '\r' && data.at(next + 1) == '\n') {
            *blankAt = i + 1;
            return next + 2;
        }
    }
    return -1;
}

bool isTokenChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

// Letters, digits and / - _ . ? = & , only; no "..", no "//".
bool isPlainTarget(const QByteArray &target)
{
    if (!target.startsWith('/') || target.contains("..") || target.contains("//"))
        return false;
    for (char c : target)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
              || QByteArrayView("/-_.?=&,").contains(c)))
            return false;
    return true;
}

// The timer that drops a connection whose head or answer does not move in time.
QTimer *deadline(QTcpSocket *socket)
{
    return socket->findChild<QTimer *>(QLatin1String(TimerName), Qt::FindDirectChildrenOnly);
}

} // namespace

ConnectionGate::ConnectionGate(QObject *parent)
    : QTcpServer(parent)
{
}

QByteArray ConnectionGate::acceptedTarget(const QTcpSocket *socket)
{
    return socket->property(TargetProperty).toByteArray();
}

void ConnectionGate::incomingConnection(qintptr socketDescriptor)
{
    // Several connections can wait in one notification; past the cap they are closed unanswered.
    if (m_open >= m_limits.maxConnections) {
        ::close(int(socketDescriptor));
        return;
    }
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        ::close(int(socketDescriptor));
        delete socket;
        return;
    }
    ++m_open;
    // The connection is counted until the socket is gone. A child of the socket tells: a WebSocket that
    // takes the socket over cuts the socket's own signals, not those of its children.
    auto *timer = new QTimer(socket);
    connect(timer, &QObject::destroyed, this, &ConnectionGate::connectionClosed);
    if (m_open >= m_limits.maxConnections) {
        pauseAccepting();
        if (std::exchange(m_capNoticeArmed, false))
            Q_EMIT capReached(m_limits.maxConnections);
    }

    // Only what the head needs is read before it has been checked.
    socket->setReadBufferSize(m_limits.maxHeadBytes + 1);
    timer->setObjectName(QLatin1String(TimerName));
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    timer->start(m_limits.headTimeoutMs);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { examine(socket); });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    if (socket->bytesAvailable() > 0)
        examine(socket);
}

void ConnectionGate::connectionClosed()
{
    const bool wasFull = m_open >= m_limits.maxConnections;
    --m_open;
    if (wasFull && m_open < m_limits.maxConnections)
        resumeAccepting();
    if (m_open <= m_limits.maxConnections - std::max(1, m_limits.maxConnections / 10))
        m_capNoticeArmed = true;
}

void ConnectionGate::examine(QTcpSocket *socket)
{
    const QByteArray data = socket->peek(m_limits.maxHeadBytes + 1);
    qsizetype blankAt = -1;
    const qsizetype end = headEnd(data, &blankAt);
    if (end < 0) {
        if (data.size() <= m_limits.maxHeadBytes)
            return; // the rest of the head is still to come
        const qsizetype lineEnd = data.indexOf('\n');
        refuse(socket, lineEnd < 0 || lineEnd > m_limits.maxTargetBytes + 32 ? 414 : 431);
        return;
    }
    QByteArray target;
    bool upgrade = false;
    const int status = examineHead(data.left(blankAt), &target, &upgrade);
    if (status != 0)
        refuse(socket, status);
    else
        handOver(socket, target, upgrade);
}

int ConnectionGate::examineHead(const QByteArray &head, QByteArray *target, bool *upgrade) const
{
    QList<QByteArray> lines = head.split('\n');
    for (QByteArray &line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    while (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    if (lines.isEmpty())
        return 400;

    const QList<QByteArray> request = lines.first().split(' ');
    if (request.size() != 3 || request.at(0).isEmpty())
        return 400;
    const QByteArray &method = request.at(0);
    for (char c : method)
        if (!isTokenChar(c))
            return 400;
    if (request.at(2) != "HTTP/1.1" && request.at(2) != "HTTP/1.0")
        return 400;
    if (request.at(1).size() > m_limits.maxTargetBytes)
        return 414;
    if (method != "GET")
        return 405;
    if (!isPlainTarget(request.at(1)))
        return 400;
    if (lines.size() - 1 > m_limits.maxHeaderLines)
        return 431;

    bool connectionUpgrade = false;
    QByteArray upgradeTo;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return 400;
        const QByteArray name = line.left(colon).toLower();
        for (char c : name)
            if (!isTokenChar(c))
                return 400;
        const QByteArray value = line.mid(colon + 1).trimmed();
        for (char c : value)
            if ((c >= 0 && c < 0x20 && c != '\t') || c == 0x7f)
                return 400;
        if (name == "content-length" && value != "0")
            return 400; // a GET carries no body
        if (name == "transfer-encoding")
            return 400;
        if (name == "connection")
            for (const QByteArray &token : value.toLower().split(','))
                connectionUpgrade = connectionUpgrade || token.trimmed() == "upgrade";
        if (name == "upgrade")
            upgradeTo = value.toLower();
    }
    *target = request.at(1);
    *upgrade = connectionUpgrade;
    if (connectionUpgrade) {
        const QByteArray path = target->left(target->indexOf('?') < 0 ? target->size() : target->indexOf('?'));
        if (upgradeTo != "websocket")
            return 400;
        if (path != UpgradePath)
            return 404;
    }
    return 0;
}

void ConnectionGate::refuse(QTcpSocket *socket, int status)
{
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    const QByteArray body = QByteArray::number(status) + ' ' + reasonPhrase(status) + '\n';
    QByteArray answer = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status)
                        + "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " + QByteArray::number(body.size())
                        + "\r\nConnection: close\r\nX-Content-Type-Options: nosniff\r\n";
    if (status == 405)
        answer += "Allow: GET\r\n";
    answer += "\r\n" + body;
    // What else the client sends is read and dropped, so that closing does not reset the answer away.
    socket->readAll();
    connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
    if (socket->write(answer) != answer.size()) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    finish(socket);
}

void ConnectionGate::handOver(QTcpSocket *socket, const QByteArray &target, bool upgrade)
{
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    socket->setReadBufferSize(0);
    socket->setProperty(TargetProperty, target);
    if (upgrade) {
        // The whole handshake is here and checked: it completes at once or the socket is closed. The
        // WebSocket does not own the connection under it: it still goes when it is disconnected.
        if (QTimer *timer = deadline(socket))
            timer->stop();
        Q_EMIT upgradeRequested(socket);
        return;
    }
    disconnect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater); // the HTTP server's now
    if (QTimer *timer = deadline(socket))
        timer->start(m_limits.responseTimeoutMs);
    addPendingConnection(socket);
    Q_EMIT newConnection();
    // The head is already buffered: the HTTP server reads it as if it had just come.
    if (socket->bytesAvailable() > 0)
        Q_EMIT socket->readyRead();
}

void ConnectionGate::finish(QTcpSocket *socket) const
{
    if (QTimer *timer = deadline(socket))
        timer->start(m_limits.responseTimeoutMs);
    socket->disconnectFromHost();
}
