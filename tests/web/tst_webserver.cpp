// The web server in-process on a loopback port: its routes, its answers' headers, read-only methods,
// refused path tricks and oversized requests, the connection cap, slow heads, and the WebSocket that
// pushes the state on connect and on every change.

#include "WebFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebSocket>

using Topic = LiveState::Topic;

// Each test slot runs against a new WebFixture built in init() and destroyed in cleanup(), so no
// server state, page or counter carries over from one slot to the next. The _data slots add rows
// that their namesakes read back with QFETCH.
class TestWebServer : public QObject
{
    Q_OBJECT

    std::unique_ptr<WebFixture> f;

    // A page's WebSocket with every message it received, decoded.
    struct Page
    {
        // The lambdas set up in the constructor capture this, so a Page has to stay where it was
        // built. The socket is a member, so it is destroyed with the Page and its connections go
        // with it.
        QWebSocket socket;
        // Each binary message is parsed as JSON. A message that is not a JSON object becomes an
        // empty object, which then matches no topic in last() or count().
        QList<QJsonObject> messages;
        // Holds the same messages undecoded, index for index with messages.
        QList<QByteArray> raw;
        bool closed = false;
        // Only meaningful once closed is true. Until then it keeps the Normal default.
        QWebSocketProtocol::CloseCode closeCode = QWebSocketProtocol::CloseCodeNormal;

        // Both handlers are connected before open() is called, so even the first message pushed on
        // connect is recorded.
        explicit Page(quint16 port, const QString &target)
        {
            QObject::connect(&socket, &QWebSocket::binaryMessageReceived, [this](const QByteArray &m) {
                raw << m;
                messages << QJsonDocument::fromJson(m).object();
            });
            QObject::connect(&socket, &QWebSocket::disconnected, [this] {
                closed = true;
                closeCode = socket.closeCode();
            });
            socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1%2").arg(port).arg(target)));
        }
        // The newest message of a topic (heartbeats left out).
        QJsonObject last(const QString &topic) const
        {
            // Walks backwards, so the newest match wins. An empty object means the topic never
            // arrived.
            for (qsizetype i = messages.size() - 1; i >= 0; --i)
                if (messages.at(i)[QStringLiteral("topic")].toString() == topic)
                    return messages.at(i);
            return {};
        }
        int count(const QString &topic) const
        {
            int n = 0;
            for (const QJsonObject &m : messages)
                n += m[QStringLiteral("topic")].toString() == topic;
            return n;
        }
    };

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<WebFixture>();
        // A failing QVERIFY here fails the current test, so no slot runs against a server that did
        // not start.
        QVERIFY(f->start());
    }
    // Resetting the fixture destroys the server, which ends the previous slot's connections before
    // the next init.
    void cleanup() { f.reset(); }

    void routes_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("type");
        QTest::newRow("big screen") << QByteArray("/") << 200 << QByteArray("text/html; charset=utf-8");
        QTest::newRow("results") << QByteArray("/eredmenyek") << 200 << QByteArray("text/html; charset=utf-8");
        QTest::newRow("archive") << QByteArray("/archivum") << 200 << QByteArray("text/html; charset=utf-8");
        QTest::newRow("style") << QByteArray("/static/style.css") << 200 << QByteArray("text/css; charset=utf-8");
        QTest::newRow("script") << QByteArray("/static/common.js") << 200 << QByteArray("text/javascript; charset=utf-8");
        QTest::newRow("state") << QByteArray("/api/allapot") << 200 << QByteArray("application/json; charset=utf-8");
        QTest::newRow("runs") << QByteArray("/api/futamok") << 200 << QByteArray("application/json; charset=utf-8");
        QTest::newRow("races") << QByteArray("/api/archivum") << 200 << QByteArray("application/json; charset=utf-8");
        // The query string is not part of the match: "/?x=1" is answered like "/".
        QTest::newRow("query ignored") << QByteArray("/?x=1") << 200 << QByteArray("text/html; charset=utf-8");
        QTest::newRow("unknown path") << QByteArray("/nincs") << 404 << QByteArray("text/plain; charset=utf-8");
        // Paths must match exactly, so a trailing slash turns a served page into a 404.
        QTest::newRow("trailing slash") << QByteArray("/eredmenyek/") << 404 << QByteArray("text/plain; charset=utf-8");
        QTest::newRow("settings file") << QByteArray("/station.ini") << 404 << QByteArray("text/plain; charset=utf-8");
        QTest::newRow("database") << QByteArray("/ADATOK/Lejtra.mdb") << 404 << QByteArray("text/plain; charset=utf-8");
        QTest::newRow("unknown race page") << QByteArray("/archivum/1") << 404 << QByteArray("text/plain; charset=utf-8");
        QTest::newRow("unknown race") << QByteArray("/api/archivum/1") << 404 << QByteArray("text/plain; charset=utf-8");
        QTest::newRow("race id not a number") << QByteArray("/api/archivum/abc") << 404 << QByteArray("text/plain; charset=utf-8");
        // The id must be written without a leading zero: "01" is refused even where "1" might
        // exist.
        QTest::newRow("race id with a zero") << QByteArray("/api/archivum/01") << 404 << QByteArray("text/plain; charset=utf-8");
        QTest::newRow("unknown topic") << QByteArray("/api/titok") << 404 << QByteArray("text/plain; charset=utf-8");
        QTest::newRow("static folder") << QByteArray("/static/") << 404 << QByteArray("text/plain; charset=utf-8");
    }
    void routes()
    {
        QFETCH(QByteArray, target);
        QFETCH(int, status);
        QFETCH(QByteArray, type);
        // get() returns the whole raw answer (status line, headers and body), which the static
        // WebFixture helpers take apart.
        const QByteArray answer = f->get(target);
        QCOMPARE(WebFixture::status(answer), status);
        QCOMPARE(WebFixture::header(answer, "Content-Type"), type);
        // The declared length must equal the body actually sent, for 404 answers as well as pages.
        QCOMPARE(WebFixture::header(answer, "Content-Length").toInt(), WebFixture::body(answer).size());
        // Only the station's own scripts run: nothing inline, nothing from elsewhere.
        const QByteArray csp = WebFixture::header(answer, "Content-Security-Policy");
        QVERIFY(csp.contains("default-src 'none'"));
        QVERIFY(csp.contains("script-src 'self'"));
        // Rejects any source expression containing "unsafe", such as 'unsafe-inline' or
        // 'unsafe-eval'.
        QVERIFY(!csp.contains("unsafe"));
        QCOMPARE(WebFixture::header(answer, "X-Content-Type-Options"), QByteArray("nosniff"));
        // Whatever the route or status, the database password never appears in an answer.
        QVERIFY(!answer.contains(Texts::DatabasePassword.toUtf8()));
    }

    void pagesLoadOnlyTheirOwnFiles()
    {
        // Every script and style a page names is served, and none is inline (the policy would stop it).
        for (const QByteArray &page : {QByteArray("/"), QByteArray("/eredmenyek"), QByteArray("/archivum")}) {
            const QByteArray html = WebFixture::body(f->get(page));
            QVERIFY(html.contains("<meta charset=\"utf-8\">"));
            QVERIFY(!html.contains("<script>"));
            QVERIFY(!html.contains("style="));
            // Finds each src=" in turn. Searching again from at + 1 moves past the current hit.
            for (qsizetype at = html.indexOf("src=\""); at >= 0; at = html.indexOf("src=\"", at + 1)) {
                // Skips the five characters of src=" and cuts at the closing quote. For
                // src="/static/common.js" found at p, the slice starts at p + 5 and stops just
                // before the next ".
                const QByteArray src = html.mid(at + 5, html.indexOf('"', at + 5) - at - 5);
                // Each named file is fetched as it is written, so it must be an absolute path the
                // server answers with 200.
                QCOMPARE(WebFixture::status(f->get(src)), 200);
            }
        }
    }

    void onlyGetIsServed_data()
    {
        QTest::addColumn<QByteArray>("method");
        // HEAD is refused like the rest, and "FOO" checks a method the server cannot know.
        for (const char *m : {"POST", "PUT", "DELETE", "HEAD", "OPTIONS", "PATCH", "TRACE", "CONNECT", "FOO"})
            QTest::newRow(m) << QByteArray(m);
    }
    void onlyGetIsServed()
    {
        QFETCH(QByteArray, method);
        // Each request carries a four-byte body, with Content-Length 4 matching "abcd", so the
        // refusal does not depend on a missing or malformed body.
        const QByteArray answer = f->exchange(method + " /api/allapot HTTP/1.1\r\nHost: x\r\nContent-Length: 4\r\n\r\nabcd");
        QCOMPARE(WebFixture::status(answer), 405);
        QCOMPARE(WebFixture::header(answer, "Allow"), QByteArray("GET"));
        // The runs table still has no record, so the refused method changed nothing in the data.
        QCOMPARE(f->data->CsuszasT->recordCount(), 0);
    }

    void trickyRequestsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        // Builds a minimal well-formed GET with a Host header, so only the target differs between
        // rows.
        const auto get = [](const QByteArray &target) -> QByteArray { return "GET " + target + " HTTP/1.1\r\nHost: x\r\n\r\n"; };
        QTest::newRow("dot dot") << get("/archivum/../") << 400;
        QTest::newRow("dot dot to a file") << get("/static/../../station.ini") << 400;
        // Percent-encoded dots count as dots: "%2e%2e" is refused just like "..".
        QTest::newRow("encoded dots") << get("/archivum/%2e%2e/") << 400;
        QTest::newRow("encoded slash") << get("/static/..%2fstation.ini") << 400;
        QTest::newRow("double slash") << get("//etc/passwd") << 400;
        QTest::newRow("backslash") << get("/static\\..\\station.ini") << 400;
        // The explicit length of 18 keeps the trailing NUL in the target. The const char*
        // constructor alone would stop before it.
        QTest::newRow("nul") << get(QByteArray("/static/style.css\0", 18)) << 400;
        QTest::newRow("not a path") << get("http://elsewhere/") << 400;
        QTest::newRow("overlong url") << get("/" + QByteArray(5000, 'a')) << 414;
        // The line never ends, yet 20000 bytes are already too many for a request line.
        QTest::newRow("overlong line") << QByteArray("GET /" + QByteArray(20000, 'a')) << 414;
        QByteArray huge = "GET / HTTP/1.1\r\nHost: x\r\n";
        for (int i = 0; i < 200; ++i)
            huge += "X-Filler-" + QByteArray::number(i) + ": " + QByteArray(100, 'b') + "\r\n";
        QTest::newRow("huge headers") << QByteArray(huge + "\r\n") << 431;
        QTest::newRow("endless header") << QByteArray("GET / HTTP/1.1\r\nX: " + QByteArray(20000, 'c')) << 431;
        QByteArray many = "GET / HTTP/1.1\r\n";
        // A hundred lines of about 7 bytes each total under 1 KB, so here only the number of
        // header lines brings the 431.
        for (int i = 0; i < 100; ++i)
            many += "A" + QByteArray::number(i) + ": 1\r\n";
        QTest::newRow("many header lines") << QByteArray(many + "\r\n") << 431;
        // A GET that declares a body is refused rather than having the body read or ignored.
        QTest::newRow("a body") << QByteArray("GET / HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello") << 400;
        QTest::newRow("chunked body") << QByteArray("GET / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n") << 400;
        QTest::newRow("no version") << QByteArray("GET /\r\n\r\n") << 400;
        QTest::newRow("other protocol") << QByteArray("GET / SPDY/3\r\n\r\n") << 400;
        QTest::newRow("header without colon") << QByteArray("GET / HTTP/1.1\r\nnonsense\r\n\r\n") << 400;
        QTest::newRow("control character") << QByteArray("GET / HTTP/1.1\r\nX: a\x01z\r\n\r\n") << 400;
        // A valid WebSocket handshake is answered with 404 on any path other than /ws.
        QTest::newRow("upgrade elsewhere") << QByteArray("GET /api/allapot HTTP/1.1\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n"
                                                         "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n")
                                           << 404;
        // On /ws itself, an upgrade to anything but websocket gets 400.
        QTest::newRow("upgrade to another protocol") << QByteArray("GET /ws HTTP/1.1\r\nConnection: Upgrade\r\nUpgrade: h2c\r\n\r\n") << 400;
    }
    void trickyRequestsAreRefused()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        const QByteArray answer = f->exchange(request);
        // The answer may be lost to a reset when the client is still sending; never a page or a file.
        if (!answer.isEmpty())
            QCOMPARE(WebFixture::status(answer), status);
        QVERIFY(!answer.contains("<html"));
        // Neither of these two strings may appear in any answer to a refused request.
        QVERIFY(!answer.contains("[WEB]") && !answer.contains("Lejtra.mdb"));
        // And the station goes on serving.
        QCOMPARE(WebFixture::status(f->get("/")), 200);
        // Waits until the gate counts no open connection, so no refused request leaves its
        // connection counted.
        QTRY_COMPARE(f->server->gate()->openConnections(), 0);
    }

    void archivedRaceHasItsPages()
    {
        DataSet *races = f->data->VersenyT;
        // The && chain stops at the first step that fails, and the QVERIFY then reports it.
        QVERIFY(races->append() && races->setValue(QStringLiteral("Verseny"), QStringLiteral("Őszi futam")) && races->post());
        const QByteArray id = races->value(QStringLiteral("VersenyID")).toString().toUtf8();
        // Handles queued events once before asking, so anything the post queued is dealt with
        // first.
        QCoreApplication::processEvents();
        QCOMPARE(WebFixture::status(f->get("/archivum/" + id)), 200);
        const QByteArray answer = f->get("/api/archivum/" + id);
        QCOMPARE(WebFixture::status(answer), 200);
        QCOMPARE(QJsonDocument::fromJson(WebFixture::body(answer)).object()[QStringLiteral("name")].toString(),
                 QStringLiteral("Őszi futam"));
        // The next number after the new id has no race. For id "5", "/archivum/6" must give 404.
        QCOMPARE(WebFixture::status(f->get("/archivum/" + QByteArray::number(id.toInt() + 1))), 404);
    }

    void pageGetsStateOnConnectAndEveryChange()
    {
        const int anna = f->addParticipant(7, QStringLiteral("Kiss Anna"));
        // Spying starts before the page opens, so the single signal for it joining is caught.
        QSignalSpy pages(f->server.get(), &WebServer::pageCountChanged);
        // Topics are listed comma-separated after t=. This page asks for two of them, but not
        // "archivum".
        Page page(f->server->port(), QStringLiteral("/ws?t=allapot,futamok"));
        QTRY_COMPARE(page.count(QStringLiteral("allapot")), 1);
        QTRY_COMPARE(page.count(QStringLiteral("futamok")), 1);
        QCOMPARE(f->server->pageCount(), 1);
        QCOMPARE(pages.count(), 1);
        QCOMPARE(page.count(QStringLiteral("archivum")), 0); // not asked for

        f->armReady(LaneCycle::Slide::Red, anna);
        f->setTime(LaneCycle::Slide::Red, 1234);
        // The tick makes the armed slide and its time take effect, and the page then receives a
        // new push.
        f->tick();
        QTRY_COMPARE(page.last(QStringLiteral("futamok"))[QStringLiteral("data")][QStringLiteral("runs")].toArray().size(), 1);
        const QJsonObject red = page.last(QStringLiteral("allapot"))[QStringLiteral("data")][QStringLiteral("slides")].toArray().at(0).toObject();
        // The time set as 1234 is shown as 12 seconds and 340 thousandths, written "12:340".
        QCOMPARE(red[QStringLiteral("time")].toString(), QStringLiteral("12:340"));
        QCOMPARE(red[QStringLiteral("name")].toString(), QStringLiteral("Kiss Anna"));
        // Versions only grow, and each message is the whole topic.
        quint64 version = 0;
        // Starting from 0 makes even the first version strictly positive. Each later version must
        // exceed the one before.
        for (const QJsonObject &m : std::as_const(page.messages))
            if (m[QStringLiteral("topic")].toString() == QStringLiteral("allapot")) {
                QVERIFY(quint64(m[QStringLiteral("version")].toInteger()) > version);
                version = m[QStringLiteral("version")].toInteger();
            }

        page.socket.close();
        // Closing from the page side must bring the server's page count back to 0 and free its
        // connection in the gate.
        QTRY_COMPARE(f->server->pageCount(), 0);
        QTRY_COMPARE(f->server->gate()->openConnections(), 0);
    }

    void heartbeatsKeepAPageSure()
    {
        // At a 20 ms interval, the three heartbeats arrive well within the QTRY timeout.
        f->server->setHeartbeatInterval(20);
        Page page(f->server->port(), QStringLiteral("/ws?t=archivum"));
        QTRY_VERIFY(page.count(QStringLiteral("hb")) >= 3);
        // Heartbeats do not resend the topic: it arrived exactly once, on connect.
        QCOMPARE(page.count(QStringLiteral("archivum")), 1);
    }

    void pageAskingForNothingKnownIsClosed_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("no topics") << QStringLiteral("/ws");
        // One unknown topic among known ones is enough to close the page.
        QTest::newRow("unknown topic") << QStringLiteral("/ws?t=allapot,jelszo");
    }
    void pageAskingForNothingKnownIsClosed()
    {
        QFETCH(QString, target);
        Page page(f->server->port(), target);
        QTRY_VERIFY(page.closed);
        QCOMPARE(page.closeCode, QWebSocketProtocol::CloseCodePolicyViolated);
        // The close comes before any state, so no message is recorded.
        QVERIFY(page.messages.isEmpty());
        QCOMPARE(f->server->pageCount(), 0);
    }

    void pageCannotSendMuch()
    {
        Page page(f->server->port(), QStringLiteral("/ws?t=allapot"));
        QTRY_COMPARE(page.count(QStringLiteral("allapot")), 1);
        // A single 64 KiB message from the page is enough to close it.
        page.socket.sendBinaryMessage(QByteArray(64 * 1024, 'x'));
        QTRY_VERIFY(page.closed);
        QTRY_COMPARE(f->server->pageCount(), 0);
    }

    void capStopsNewConnectionsUntilOneCloses()
    {
        // Only the connection cap is changed. The other limits keep their defaults.
        ConnectionGate::Limits limits;
        limits.maxConnections = 3;
        // Restarting on port 0 takes a fresh port, and port() then reports it for the sockets
        // below.
        f->server->start(QHostAddress::LocalHost, 0, limits);
        QSignalSpy cap(f->server->gate(), &ConnectionGate::capReached);
        std::vector<std::unique_ptr<QTcpSocket>> held;
        for (int i = 0; i < 3; ++i) {
            held.push_back(std::make_unique<QTcpSocket>());
            held.back()->connectToHost(QHostAddress::LocalHost, f->server->port());
        }
        QTRY_COMPARE(f->server->gate()->openConnections(), 3);
        QCOMPARE(cap.count(), 1);
        // The signal's first argument is the number of open connections when the cap was reached.
        QCOMPARE(cap.at(0).at(0).toInt(), 3);

        // A fourth waits unanswered; the station's event loop stays free (a tick runs as usual).
        QTcpSocket waiting;
        QByteArray answer;
        connect(&waiting, &QTcpSocket::readyRead, this, [&] { answer += waiting.readAll(); });
        waiting.connectToHost(QHostAddress::LocalHost, f->server->port());
        // The connection completes in the system's backlog even though the server accepts no more.
        QTRY_COMPARE(waiting.state(), QAbstractSocket::ConnectedState); // the system's backlog
        waiting.write("GET /api/allapot HTTP/1.1\r\nHost: x\r\n\r\n");
        // A tick runs while the fourth connection waits, showing the event loop is not blocked by
        // it.
        f->tick();
        QCoreApplication::processEvents();
        QCOMPARE(f->server->gate()->openConnections(), 3);
        QVERIFY(answer.isEmpty());

        // Aborting one held connection frees a slot, so the waiting request is taken in and
        // answered.
        held.front()->abort();
        QTRY_COMPARE(WebFixture::status(answer), 200);
        // Back at the cap once the waiting one got in, after having fallen below it: said again.
        QCOMPARE(cap.count(), 2);
    }

    void slowHeadIsDropped()
    {
        ConnectionGate::Limits limits;
        // A request head has only 100 ms to arrive complete.
        limits.headTimeoutMs = 100;
        f->server->start(QHostAddress::LocalHost, 0, limits);
        QTcpSocket slow;
        slow.connectToHost(QHostAddress::LocalHost, f->server->port());
        QTRY_COMPARE(slow.state(), QAbstractSocket::ConnectedState);
        slow.write("GET / HTTP/1.1\r\nHost: x\r\n"); // and never the blank line
        // The server drops the connection once the head timeout passes.
        QTRY_COMPARE(slow.state(), QAbstractSocket::UnconnectedState);
        QTRY_COMPARE(f->server->gate()->openConnections(), 0);
    }

    void listenFailureIsReported()
    {
        // A second server on the same state, pointed at a port already taken, must fail to start.
        WebServer second(f->state.get());
        QVERIFY(!second.start(QHostAddress::LocalHost, f->server->port()));
        // The failure is kept as AddressInUseError, with a non-empty description and the server
        // not listening.
        QCOMPARE(second.listenError(), QAbstractSocket::AddressInUseError);
        QVERIFY(!second.errorString().isEmpty());
        QVERIFY(!second.isListening());
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestWebServer)
#include "tst_webserver.moc"
