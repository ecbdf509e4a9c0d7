/*
 * Serves the station's pages, static files and LiveState JSON over HTTP, and pushes topic changes
 * to WebSocket pages. A ConnectionGate is created in start(); its WebSocket upgrades are passed to
 * m_webSockets, which acceptPages() drains, registering each page with its topic bits.
 * LiveState::changed drives publish(), which sends each page the newest version at most once and,
 * while that page's socket still has unwritten bytes, only marks the topic pending; bytesWritten
 * then calls sendPending(). The heartbeat timer runs only while at least one page is connected.
 */
#include "WebServer.h"

#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QWebSocket>

// The pages are compiled into the static web library; its resources are registered by hand, and only
// from the global namespace.
static void initWebResources()
{
    Q_INIT_RESOURCE(web);
}

namespace {

using Topic = LiveState::Topic;
using Status = QHttpServerResponder::StatusCode;

const QByteArray Html = QByteArrayLiteral("text/html; charset=utf-8");
const QByteArray Json = QByteArrayLiteral("application/json; charset=utf-8");
const QByteArray Text = QByteArrayLiteral("text/plain; charset=utf-8");
// Sent as-is to idle pages between topic messages.
const QByteArray Heartbeat = QByteArrayLiteral("{\"topic\":\"hb\"}");
// What a page may send: nothing of use (the WebSocket is for pushes only), so very little.
constexpr quint64 MaxIncomingBytes = 1024;

// The station's pages and the files they load, by the path they are served under.
struct Resource
{
    const char *path;
    const char *file;
    QByteArray type;
};
// Exact paths only: resourceAt() compares the path with its query already stripped, so
// "/static/style.css?v=2" still finds style.css.
const Resource Resources[] = {
    {"/", "index.html", Html},
    {"/eredmenyek", "eredmenyek.html", Html},
    {"/archivum", "archivum.html", Html},
    {"/static/style.css", "style.css", QByteArrayLiteral("text/css; charset=utf-8")},
    {"/static/common.js", "common.js", QByteArrayLiteral("text/javascript; charset=utf-8")},
    {"/static/kijelzo.js", "kijelzo.js", QByteArrayLiteral("text/javascript; charset=utf-8")},
    {"/static/eredmenyek.js", "eredmenyek.js", QByteArrayLiteral("text/javascript; charset=utf-8")},
    {"/static/archivum.js", "archivum.js", QByteArrayLiteral("text/javascript; charset=utf-8")},
};

const Resource *resourceAt(const QByteArray &path)
{
    for (const Resource &r : Resources)
        if (path == r.path)
            return &r;
    return nullptr;
}

QByteArray resourceBytes(const Resource &resource)
{
    // Shared by every request; a file enters the cache only after a successful read, so a failed
    // open returns empty and is tried again next time.
    static QHash<QByteArray, QByteArray> cache;
    const QByteArray key(resource.file);
    const auto found = cache.constFind(key);
    if (found != cache.cend())
        return *found;
    QFile file(QStringLiteral(":/web/pages/") + QLatin1String(resource.file));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray bytes = file.readAll();
    cache.insert(key, bytes);
    return bytes;
}

// The id at the end of "/archivum/<id>" or "/api/archivum/<id>"; 0 when the rest is not a plain id.
qint64 idAfter(const QByteArray &path, const QByteArray &prefix)
{
    if (!path.startsWith(prefix))
        return 0;
    const QByteArray digits = path.mid(prefix.size());
    // "/api/archivum/42" gives 42; "/api/archivum/042", "/api/archivum/", 13 digits, or "42x" give
    // 0. The 12-digit limit keeps toLongLong() in range.
    if (digits.isEmpty() || digits.size() > 12 || digits.startsWith('0'))
        return 0;
    for (char c : digits)
        if (c < '0' || c > '9')
            return 0;
    return digits.toLongLong();
}

quint32 bit(Topic topic)
{
    // State, Runs and Archive map to bits 1, 2 and 4 in Page::topics and Page::pending.
    return 1u << int(topic);
}

} // namespace

WebServer::WebServer(LiveState *state, QObject *parent)
    : QAbstractHttpServer(parent)
    , m_state(state)
    , m_webSockets(QStringLiteral("Lejtraverseny"), QWebSocketServer::NonSecureMode)
{
    initWebResources();
    m_heartbeat.setInterval(DefaultHeartbeatMs);
    connect(&m_heartbeat, &QTimer::timeout, this, &WebServer::heartbeat);
    connect(&m_webSockets, &QWebSocketServer::newConnection, this, &WebServer::acceptPages);
    connect(m_state, &LiveState::changed, this, &WebServer::publish);
}

WebServer::~WebServer()
{
    // The pages go quietly: a WebSocket that closes while this object is going must not call back.
    const QList<QWebSocket *> sockets = m_pages.keys();
    // Clearing the map before closing makes any late pageGone() find nothing to remove.
    m_pages.clear();
    for (QWebSocket *socket : sockets) {
        disconnect(socket, nullptr, this, nullptr);
        socket->abort();
        delete socket;
    }
}

bool WebServer::start(const QHostAddress &address, quint16 port, const ConnectionGate::Limits &limits)
{
    // A restart drops the previous gate before building a new one, so only one gate at a time
    // feeds this server.
    if (m_gate) {
        m_gate->close();
        delete m_gate;
    }
    auto *gate = new ConnectionGate(this);
    gate->setLimits(limits);
    if (!gate->listen(address, port)) {
        // Error details are copied before the gate is deleted, so listenError() and errorString()
        // still report them afterwards.
        m_listenError = gate->serverError();
        m_errorString = gate->errorString();
        delete gate;
        return false;
    }
    m_gate = gate;
    // bind() hands the gate's plain HTTP connections to handleRequest().
    connect(gate, &ConnectionGate::upgradeRequested, &m_webSockets, &QWebSocketServer::handleConnection);
    bind(gate);
    return true;
}

bool WebServer::isListening() const
{
    return m_gate && m_gate->isListening();
}

QHostAddress WebServer::address() const
{
    return m_gate ? m_gate->serverAddress() : QHostAddress();
}

quint16 WebServer::port() const
{
    return m_gate ? m_gate->serverPort() : 0;
}

void WebServer::setHeartbeatInterval(int ms)
{
    m_heartbeat.setInterval(ms);
}

QByteArray WebServer::contentSecurityPolicy()
{
    // Scripts, styles and connections only from the station itself; nothing inline, nothing framed.
    return QByteArrayLiteral("default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; "
                             "connect-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'");
}

void WebServer::answer(const QHttpServerRequest &request, QTcpSocket *socket, int status, const QByteArray &body,
                       const QByteArray &contentType)
{
    QHttpServerResponder responder = makeResponder(request, socket);
    responder.writeStatusLine(Status(status));
    responder.writeHeader(QByteArrayLiteral("Content-Type"), contentType);
    // Every answer closes its connection; the gate's finish() is used when a gate exists,
    // otherwise the socket is simply disconnected.
    responder.writeHeader(QByteArrayLiteral("Content-Length"), QByteArray::number(body.size()));
    responder.writeHeader(QByteArrayLiteral("Content-Security-Policy"), contentSecurityPolicy());
    responder.writeHeader(QByteArrayLiteral("X-Content-Type-Options"), QByteArrayLiteral("nosniff"));
    responder.writeHeader(QByteArrayLiteral("X-Frame-Options"), QByteArrayLiteral("DENY"));
    responder.writeHeader(QByteArrayLiteral("Referrer-Policy"), QByteArrayLiteral("no-referrer"));
    responder.writeHeader(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store"));
    responder.writeHeader(QByteArrayLiteral("Connection"), QByteArrayLiteral("close"));
    responder.writeBody(body);
    if (m_gate)
        m_gate->finish(socket);
    else
        socket->disconnectFromHost();
}

bool WebServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // Route on exactly what the gate checked; a request that did not come through it is not served.
    const QByteArray target = ConnectionGate::acceptedTarget(socket);
    // Only GET requests with a target the gate recorded are routed; anything else gets 400 and is
    // still answered as handled.
    if (target.isEmpty() || request.method() != QHttpServerRequest::Method::Get) {
        answer(request, socket, 400, QByteArrayLiteral("400 Bad Request\n"), Text);
        return true;
    }
    const qsizetype query = target.indexOf('?');
    const QByteArray path = query < 0 ? target : target.left(query);

    if (const Resource *resource = resourceAt(path)) {
        answer(request, socket, 200, resourceBytes(*resource), resource->type);
        return true;
    }
    for (Topic topic : {Topic::State, Topic::Runs, Topic::Archive})
        if (path == QByteArrayLiteral("/api/") + LiveState::topicName(topic).toUtf8()) {
            answer(request, socket, 200, m_state->json(topic), Json);
            return true;
        }
    // "/api/archivum/<id>" answers the race's JSON, or falls through to 404 when LiveState has no
    // such race. "/archivum/<id>" serves the archive page only for a race that exists; the page's
    // own script then fetches the JSON.
    if (const qint64 race = idAfter(path, QByteArrayLiteral("/api/archivum/"))) {
        const QByteArray json = m_state->raceJson(race);
        if (!json.isEmpty()) {
            answer(request, socket, 200, json, Json);
            return true;
        }
    } else if (const qint64 race = idAfter(path, QByteArrayLiteral("/archivum/")); race && m_state->hasRace(race)) {
        answer(request, socket, 200, resourceBytes(*resourceAt(QByteArrayLiteral("/archivum"))), Html);
        return true;
    }
    answer(request, socket, 404, QByteArrayLiteral("404 Not Found\n"), Text);
    return true;
}

void WebServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    answer(request, socket, 404, QByteArrayLiteral("404 Not Found\n"), Text);
}

void WebServer::acceptPages()
{
    while (m_webSockets.hasPendingConnections()) {
        QWebSocket *socket = m_webSockets.nextPendingConnection();
        if (!socket)
            break;
        socket->setParent(this);
        // Pages send nothing useful, so frames and messages above 1024 bytes are refused.
        socket->setMaxAllowedIncomingFrameSize(MaxIncomingBytes);
        socket->setMaxAllowedIncomingMessageSize(MaxIncomingBytes);

        // "/ws?t=allapot,futamok": the topics the page shows.
        Page page;
        bool valid = true;
        const QString wanted = QUrlQuery(socket->requestUrl()).queryItemValue(QStringLiteral("t"));
        // "t=allapot,futamok" sets bits 1 and 2. Empty parts are skipped, but one unknown name
        // rejects the whole page.
        for (const QString &name : wanted.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            if (const auto topic = LiveState::topicFromName(name))
                page.topics |= bit(*topic);
            else
                valid = false;
        }
        // A page with a bad topic list, or with none, is closed with a policy-violation code and
        // never registered.
        if (!valid || page.topics == 0) {
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
            socket->deleteLater();
            continue;
        }
        connect(socket, &QWebSocket::disconnected, this, [this, socket] { pageGone(socket); });
        connect(socket, &QWebSocket::bytesWritten, this, [this, socket] { sendPending(socket); });
        // The first push per topic goes out at once, so a new page starts from the current
        // versions.
        Page &added = *m_pages.insert(socket, page);
        // The page starts from the current state; what it missed while away does not matter.
        for (Topic topic : {Topic::State, Topic::Runs, Topic::Archive})
            if (added.topics & bit(topic))
                sendTopic(socket, added, topic);
        // The heartbeat starts with the first page and is stopped by pageGone() when the last one
        // leaves.
        if (!m_heartbeat.isActive())
            m_heartbeat.start();
        Q_EMIT pageCountChanged(pageCount());
    }
}

void WebServer::pageGone(QWebSocket *socket)
{
    // A socket not in the map is ignored, so a repeated disconnected signal is harmless.
    if (m_pages.remove(socket) == 0)
        return;
    socket->deleteLater();
    if (m_pages.isEmpty())
        m_heartbeat.stop();
    Q_EMIT pageCountChanged(pageCount());
}

void WebServer::publish(Topic topic)
{
    // Checked first so that version(), which builds the JSON, runs only when some page shows the
    // topic.
    bool wanted = false;
    for (const Page &page : std::as_const(m_pages))
        wanted = wanted || (page.topics & bit(topic));
    if (!wanted)
        return; // nobody shows it: not even built
    const quint64 version = m_state->version(topic);
    for (auto it = m_pages.begin(); it != m_pages.end(); ++it) {
        Page &page = it.value();
        // Skips pages that do not show the topic and pages that already hold this version.
        if (!(page.topics & bit(topic)) || page.sent.at(int(topic)) == version)
            continue;
        // A busy page only gets the topic marked; sendPending() later sends it the then-current
        // version, so versions in between are skipped.
        if (it.key()->bytesToWrite() > 0)
            page.pending |= bit(topic); // still taking the last one: it gets the newest afterwards
        else
            sendTopic(it.key(), page, topic);
    }
}

void WebServer::sendTopic(QWebSocket *socket, Page &page, Topic topic)
{
    // The version is recorded when the message is queued, not when it is written, which is what
    // publish() and sendPending() compare against.
    page.sent[int(topic)] = m_state->version(topic);
    // Queued on the socket; the event loop writes it out (a flush per page here would cost a system
    // call each and hold the loop five times longer with 500 pages).
    socket->sendBinaryMessage(m_state->message(topic));
}

void WebServer::sendPending(QWebSocket *socket)
{
    const auto it = m_pages.find(socket);
    // Runs on every bytesWritten, but sends only once the socket's queue is empty and something is
    // pending; topics already at their newest version are dropped.
    if (it == m_pages.end() || it->pending == 0 || socket->bytesToWrite() > 0)
        return;
    const quint32 pending = std::exchange(it->pending, 0);
    for (Topic topic : {Topic::State, Topic::Runs, Topic::Archive})
        if ((pending & bit(topic)) && it->sent.at(int(topic)) != m_state->version(topic))
            sendTopic(socket, *it, topic);
}

void WebServer::heartbeat()
{
    // Busy pages are skipped: their pending data already shows the page that the link is alive.
    for (auto it = m_pages.cbegin(); it != m_pages.cend(); ++it)
        if (it.key()->bytesToWrite() == 0)
            it.key()->sendBinaryMessage(Heartbeat);
}
