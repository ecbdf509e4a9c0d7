// bench_web_pages: many pages of the web screens in one process. Opens <count> WebSockets to
// ws://127.0.0.1:<port>/ws?t=<topics>, says "connected <count>" once every page has its first state,
// and notes for every page when each version of the state arrived (monotonic clock, shared with the
// station's process). On "report <v1> <v2> ..." it answers, per version, when the last page had it (or a
// newer one): "at <version> <ns>", then "end".

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>
#include <QWebSocket>

#include <ctime>
#include <unistd.h>
#include <vector>

namespace {

qint64 nowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// The version from the message's head: {"topic":"allapot","version":123,...; 0 for a heartbeat.
quint64 versionOf(const QByteArray &message)
{
    const qsizetype at = message.indexOf("\"version\":");
    if (at < 0 || at > 64)
        return 0;
    quint64 v = 0;
    for (qsizetype i = at + 10; i < message.size() && message.at(i) >= '0' && message.at(i) <= '9'; ++i)
        v = v * 10 + quint64(message.at(i) - '0');
    return v;
}

struct Page
{
    QWebSocket socket;
    std::vector<std::pair<quint64, qint64>> seen; // version, when
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4)
        return 2;
    const int count = QByteArray(argv[2]).toInt();
    const QUrl url(QStringLiteral("ws://127.0.0.1:%1/ws?t=%2").arg(QString::fromLatin1(argv[1]), QString::fromLatin1(argv[3])));
    QTextStream out(stdout);
    std::vector<std::unique_ptr<Page>> pages;
    int ready = 0;
    int opened = 0;
    // A few at a time, so that the listening socket's backlog never overflows.
    std::function<void()> openMore = [&] {
        while (opened < count && opened - ready < 32) {
            auto page = std::make_unique<Page>();
            Page *p = page.get();
            QObject::connect(&p->socket, &QWebSocket::binaryMessageReceived, [&, p](const QByteArray &m) {
                const quint64 v = versionOf(m);
                if (v == 0)
                    return;
                p->seen.emplace_back(v, nowNs());
                if (p->seen.size() == 1) {
                    if (++ready == count)
                        out << "connected " << count << Qt::endl;
                    openMore();
                }
            });
            p->socket.open(url);
            pages.push_back(std::move(page));
            ++opened;
        }
    };
    openMore();

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray buffer;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char chunk[65536];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n <= 0) {
            app.quit();
            return;
        }
        buffer.append(chunk, n);
        qsizetype eol;
        while ((eol = buffer.indexOf('\n')) >= 0) {
            const QList<QByteArray> words = buffer.left(eol).split(' ');
            buffer.remove(0, eol + 1);
            if (words.value(0) == "report") {
                for (qsizetype w = 1; w < words.size(); ++w) {
                    const quint64 v = words.at(w).toULongLong();
                    qint64 last = 0;
                    bool all = true;
                    for (const auto &page : pages) {
                        qint64 when = -1;
                        for (const auto &[version, at] : page->seen)
                            if (version >= v) {
                                when = at;
                                break;
                            }
                        all = all && when >= 0;
                        last = std::max(last, when);
                    }
                    out << "at " << v << ' ' << (all ? last : -1) << '\n';
                }
                out << "end" << Qt::endl;
            } else if (words.value(0) == "quit") {
                app.quit();
            }
        }
    });
    return app.exec();
}
