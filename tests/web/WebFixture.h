/*
 * Extends StationFixture for web tests. start() runs setUp(), builds a LiveState over the
 * fixture's data, mirror and link, and starts a WebServer over that state. exchange() and get()
 * then send raw requests, and the static helpers pull status, headers and body out of the raw
 * answer. The destructor releases the server before the state it was built on.
 */
#pragma once

#include "../timing/StationFixture.h"

#include "LiveState.h"
#include "WebServer.h"

#include <QTcpSocket>

// A station without windows (StationFixture) with its live state and web server on 127.0.0.1 and a
// free port, and a raw HTTP client that sends exactly the bytes a test gives.
struct WebFixture : StationFixture
{
    std::unique_ptr<LiveState> state;
    std::unique_ptr<WebServer> server;

    bool start(const ConnectionGate::Limits &limits = {})
    {
        if (!setUp())
            return false;
        state = std::make_unique<LiveState>(data.get(), mirror.get(), link.get());
        server = std::make_unique<WebServer>(state.get());
        // Port 0 lets the system choose a free port, which exchange() later reads from
        // server->port(); on failure start() returns whatever fail() returns for the server's
        // error string.
        return server->start(QHostAddress::LocalHost, 0, limits) || fail(server->errorString());
    }

    ~WebFixture()
    {
        // The server goes first because it holds the raw state pointer and must not outlive it.
        server.reset();
        state.reset();
    }

    // One HTTP exchange: the bytes sent as they are, everything the server answers until it closes.
    QByteArray exchange(const QByteArray &request, int timeoutMs = 10000) const
    {
        QTcpSocket socket;
        QByteArray answer;
        // Reading on every readyRead keeps whatever the server sends before it closes the
        // connection.
        QObject::connect(&socket, &QTcpSocket::readyRead, [&] { answer += socket.readAll(); });
        socket.connectToHost(QHostAddress::LocalHost, server->port());
        if (!QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }, timeoutMs))
            return QByteArray();
        socket.write(request);
        (void)QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, timeoutMs);
        // A final readAll picks up bytes still buffered when the socket disconnected.
        answer += socket.readAll();
        return answer;
    }
    QByteArray get(const QByteArray &target) const
    {
        return exchange("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    }

    static int status(const QByteArray &answer)
    {
        // The status is the second space-separated word of the first line, e.g. "HTTP/1.1 404 Not
        // Found" gives 404; a line with fewer words, or a word that is not a number, gives 0.
        const QList<QByteArray> words = answer.left(answer.indexOf('\n')).split(' ');
        return words.size() >= 2 ? words.at(1).toInt() : 0;
    }
    static QByteArray header(const QByteArray &answer, const QByteArray &name)
    {
        const QByteArray head = answer.left(answer.indexOf("\r\n\r\n")).toLower();
        const qsizetype at = head.indexOf(QByteArray("\r\n" + name.toLower() + ":"));
        if (at < 0)
            return QByteArray();
        // The offset skips the leading CRLF, the name and the colon, which is the name's size plus
        // 3. Positions found in the lowered copy are applied to the original answer, so the value
        // keeps its case; with no CRLF after it, the value runs to the end of the head.
        const qsizetype start = at + name.size() + 3;
        const qsizetype end = head.indexOf("\r\n", start);
        return answer.mid(start, (end < 0 ? head.size() : end) - start).trimmed();
    }
    static QByteArray body(const QByteArray &answer)
    {
        const qsizetype at = answer.indexOf("\r\n\r\n");
        // The body is everything after the first blank line; an answer without one has an empty
        // body.
        return at < 0 ? QByteArray() : answer.mid(at + 4);
    }
};
