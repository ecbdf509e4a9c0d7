#pragma once

#include <QByteArray>
#include <QTcpServer>

class QTcpSocket;

// The web screens' listening socket, standing in front of the HTTP server: it keeps the number of open
// connections under a cap (and stops accepting while it is reached, so a flood costs the station's one
// thread nothing) and looks at each request's head before the HTTP server sees it. Only a complete,
// small head of a GET request for a plain path gets through; the rest is answered here and closed:
//   405  any method but GET (the pages are read-only)
//   414  a request target longer than maxTargetBytes
//   431  a head longer than maxHeadBytes
//   400  a malformed head, a target with anything but letters, digits and / - _ . ? = & , (no
//        percent-encoding, no "..", no "//"), a body
//   404  a WebSocket upgrade on any path but the upgrade path
// A head that does not arrive within headTimeoutMs is dropped. A connection serves one request
// ("Connection: close"); an answer the client does not take within responseTimeoutMs is dropped too.
// A checked WebSocket upgrade goes to whoever handles upgradeRequested, never to the HTTP server.
class ConnectionGate : public QTcpServer
{
    Q_OBJECT
public:
    struct Limits
    {
        int maxConnections = 600;
        int maxHeadBytes = 8192;
        int maxTargetBytes = 1024;
        int maxHeaderLines = 64;
        int headTimeoutMs = 10000;
        int responseTimeoutMs = 30000;
    };

    explicit ConnectionGate(QObject *parent = nullptr);

    void setLimits(const Limits &limits) { m_limits = limits; }

    int openConnections() const { return m_open; }

    // The request target this gate let through on a socket it handed to the HTTP server.
    static QByteArray acceptedTarget(const QTcpSocket *socket);
    // After the answer has been written: closes the connection, dropping it if the client does not
    // take the answer in time.
    void finish(QTcpSocket *socket) const;

Q_SIGNALS:
    // The cap has just been reached: no new connection is accepted until one closes. Said again only
    // after the open connections have fallen a tenth below the cap, so churn at the cap stays quiet.
    void capReached(int cap);
    // A checked WebSocket upgrade request: the receiver takes the socket over (its head still unread).
    void upgradeRequested(QTcpSocket *socket);

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    void examine(QTcpSocket *socket);
    // The checks on one head (request line and header lines, without the blank line). Returns 0 when
    // it may pass, otherwise the status to answer with; *target and *upgrade describe what passed.
    int examineHead(const QByteArray &head, QByteArray *target, bool *upgrade) const;
    void refuse(QTcpSocket *socket, int status);
    void handOver(QTcpSocket *socket, const QByteArray &target, bool upgrade);
    void connectionClosed();

    Limits m_limits;
    int m_open = 0;
    bool m_capNoticeArmed = true;
};
