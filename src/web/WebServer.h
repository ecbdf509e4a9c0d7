#pragma once

#include "ConnectionGate.h"
#include "LiveState.h"

#include <QAbstractHttpServer>
#include <QHash>
#include <QHostAddress>
#include <QPointer>
#include <QTimer>
#include <QWebSocketServer>

#include <array>

class QWebSocket;

// The web screens' HTTP server: the pages, their styles and scripts, the JSON of the live state and
// the archive, and a WebSocket on which every open page gets its topics pushed when they change, all
// read-only and on one port. Connections come through a ConnectionGate (cap, request checks); this
// class routes what passes and answers every request with a Content-Security-Policy that lets a page
// run only the station's own scripts.
//
// Pushing never waits for a page: a message goes to a page only when the page has taken the previous
// one; otherwise the page gets the newest state once it has. So a slow phone costs one message of
// memory, never a backlog, and the cycle never waits. A heartbeat every heartbeat interval lets a page
// see within two seconds that it has lost the station.
class WebServer : public QAbstractHttpServer
{
    Q_OBJECT
public:
    static constexpr int DefaultHeartbeatMs = 500;

    explicit WebServer(LiveState *state, QObject *parent = nullptr);
    ~WebServer() override;

    // Starts listening through a new gate; false with listenError()/errorString() when that fails.
    bool start(const QHostAddress &address, quint16 port, const ConnectionGate::Limits &limits = {});
    bool isListening() const;
    QHostAddress address() const;
    quint16 port() const;
    QAbstractSocket::SocketError listenError() const { return m_listenError; }
    QString errorString() const { return m_errorString; }
    ConnectionGate *gate() const { return m_gate; }

    // Pages connected for pushes (open WebSockets).
    int pageCount() const { return int(m_pages.size()); }
    void setHeartbeatInterval(int ms);

    // The Content-Security-Policy of every answer.
    static QByteArray contentSecurityPolicy();

Q_SIGNALS:
    void pageCountChanged(int pages);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    struct Page
    {
        quint32 topics = 0;  // bit per LiveState::Topic
        quint32 pending = 0; // topics changed while the page was still taking a message
        std::array<quint64, LiveState::TopicCount> sent{};
    };

    void answer(const QHttpServerRequest &request, QTcpSocket *socket, int status, const QByteArray &body,
                const QByteArray &contentType);
    bool serveResource(const QHttpServerRequest &request, QTcpSocket *socket, const QString &name);
    void acceptPages();
    void pageGone(QWebSocket *socket);
    void publish(LiveState::Topic topic);
    void sendTopic(QWebSocket *socket, Page &page, LiveState::Topic topic);
    void sendPending(QWebSocket *socket);
    void heartbeat();

    LiveState *m_state;
    QPointer<ConnectionGate> m_gate;
    QAbstractSocket::SocketError m_listenError = QAbstractSocket::UnknownSocketError;
    QString m_errorString;
    QWebSocketServer m_webSockets;
    QHash<QWebSocket *, Page> m_pages;
    QTimer m_heartbeat;
};
