// bench_web: what the web screens cost the station, with the pages in a separate process on loopback.
//   1. The idle tick (race mode, nothing armed) with no page and with <pages> pages connected (their
//      heartbeats going), CPU time per tick and the ratio (aim: under 1.1); the process's CPU per second.
//   2. Runs stored at a high rate through the real cycle (one every <interval> ms, the slides in turn):
//      the time from a run's commit to every page's message handed to the system, and to the last page
//      having the state that shows it: median, p99 (aim: p99 under 50 ms).
//   3. The station's resident memory per connected page.
// Usage: bench_web [pages=500] [runs=300] [interval ms=100]

#include "LaneCycle.h"
#include "LiveState.h"
#include "PlcLink.h"
#include "RaceTime.h"
#include "RegisterMirror.h"
#include "SampleRace.h"
#include "StationData.h"
#include "TraModBusTCPClient.h"
#include "WebServer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <ctime>

namespace {

QTextStream out(stdout);

qint64 clockNs(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

long rssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

double percentile(QList<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(std::min<qsizetype>(values.size() - 1, qsizetype(p * values.size())));
}

bool fail(const QString &what)
{
    out << "FAILED: " << what << Qt::endl;
    return false;
}

// The station without windows and without a PLC: the register mirror stands in for the replies.
struct Station
{
    QTemporaryDir dir;
    StationData data;
    TraModBusTCPClient plc;
    PlcLink link{&plc};
    RegisterMirror mirror;
    LaneCycle cycle{&data, &plc, &link, &mirror};
    LiveState state{&data, &mirror, &link};
    WebServer server{&state};
    QList<int> participants;

    bool setUp()
    {
        data.errorLog.setShower([](const QString &m) { out << "log: " << m << Qt::endl; });
        QString error = SampleRace::openNewDatabase(&data, dir.path());
        if (error.isEmpty())
            error = SampleRace::addParticipants(&data, 200, &participants);
        if (!error.isEmpty())
            return fail(error);
        cycle.VersenyVanBtnClick(true);
        ConnectionGate::Limits limits;
        limits.maxConnections = 1000;
        return server.start(QHostAddress::LocalHost, 0, limits) || fail(server.errorString());
    }

    // One run through the cycle: chosen, armed, zero seen, then the time taken and committed.
    void run(int n)
    {
        const auto slide = n % 2 ? LaneCycle::Slide::Yellow : LaneCycle::Slide::Red;
        MemDataSet *record = slide == LaneCycle::Slide::Red ? data.Mem1T : data.Mem2T;
        const auto time = slide == LaneCycle::Slide::Red ? RegisterMirror::Input::T1 : RegisterMirror::Input::T2;
        record->edit();
        record->setValue(slide == LaneCycle::Slide::Red ? QStringLiteral("Csuszo1ID") : QStringLiteral("Csuszo2ID"),
                         participants.at(n % participants.size()));
        cycle.arm(slide);
        mirror.setInputText(time, QStringLiteral("0"));
        cycle.Timer1Timer();
        mirror.setInputText(time, QString::number(500 + (n * 37) % 2500));
        cycle.Timer1Timer();
    }

    // Idle ticks on the real 50 ms timer for `seconds`: CPU µs per tick, and process CPU ms per second.
    std::pair<double, double> idle(int seconds)
    {
        QList<double> ticks;
        QTimer timer;
        timer.setInterval(LaneCycle::IntervalMs);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            const qint64 c0 = clockNs(CLOCK_THREAD_CPUTIME_ID);
            cycle.Timer1Timer();
            ticks << (clockNs(CLOCK_THREAD_CPUTIME_ID) - c0) / 1000.0;
        });
        const qint64 cpu0 = clockNs(CLOCK_PROCESS_CPUTIME_ID);
        QElapsedTimer wall;
        wall.start();
        timer.start();
        while (wall.elapsed() < seconds * 1000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        timer.stop();
        const double cpuPerSecond = (clockNs(CLOCK_PROCESS_CPUTIME_ID) - cpu0) / 1e6 / (wall.elapsed() / 1000.0);
        return {percentile(ticks, 0.5), cpuPerSecond};
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int pages = argc > 1 ? QByteArray(argv[1]).toInt() : 500;
    const int runs = argc > 2 ? QByteArray(argv[2]).toInt() : 300;
    const int interval = argc > 3 ? QByteArray(argv[3]).toInt() : 100;
    Station station;
    if (!station.setUp())
        return 1;
    // The waits below sleep until an event comes; this one comes at least every 20 ms.
    QTimer wake;
    wake.start(20);
    // Warm the state with a few runs, so the rankings are not empty.
    for (int i = 0; i < 40; ++i)
        station.run(i);
    QCoreApplication::processEvents();

    const auto [tick0, cpu0] = station.idle(5);
    const long rss0 = rssKb();

    QProcess client;
    client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    client.start(QStringLiteral(BENCH_PAGES_PATH),
                 {QString::number(station.server.port()), QString::number(pages), QStringLiteral("allapot")});
    QByteArray lines;
    const auto waitLine = [&](const QByteArray &prefix, int timeoutMs) -> QByteArray {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs) {
            qsizetype eol;
            while ((eol = lines.indexOf('\n')) >= 0) {
                const QByteArray line = lines.left(eol);
                lines.remove(0, eol + 1);
                if (line.startsWith(prefix))
                    return line;
            }
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            lines += client.readAllStandardOutput();
        }
        return QByteArray();
    };
    if (waitLine("connected", 120000).isEmpty())
        return fail(QStringLiteral("the pages did not connect (%1 of %2)").arg(station.server.pageCount()).arg(pages)) ? 0 : 1;
    const long rssPages = rssKb();
    const auto [tickN, cpuN] = station.idle(5);

    // Runs at a high rate: note each commit, and the version of the state that first shows it.
    QList<std::pair<qint64, quint64>> commits; // commit time, version
    QList<int> waitingForVersion;
    QList<double> handedOver; // commit to every page's message handed to the system, ms
    QObject::connect(&station.cycle, &LaneCycle::runStored, [&] {
        commits.append({clockNs(CLOCK_MONOTONIC), 0});
        waitingForVersion << int(commits.size() - 1);
    });
    // Connected after the server's own publishing: the version asked for now is the one just sent.
    QObject::connect(&station.state, &LiveState::changed, [&](LiveState::Topic topic) {
        if (topic != LiveState::Topic::State)
            return;
        const quint64 version = station.state.version(topic);
        const qint64 now = clockNs(CLOCK_MONOTONIC);
        for (int i : std::as_const(waitingForVersion)) {
            commits[i].second = version;
            handedOver << (now - commits.at(i).first) / 1e6;
        }
        waitingForVersion.clear();
    });
    int stored = 0;
    QTimer runner;
    runner.setInterval(interval);
    // What storing one run costs the station by itself (record, run row committed, ranking).
    QList<double> storeMs;
    QObject::connect(&runner, &QTimer::timeout, [&] {
        const qint64 t0 = clockNs(CLOCK_MONOTONIC);
        station.run(40 + stored);
        storeMs << (clockNs(CLOCK_MONOTONIC) - t0) / 1e6;
    });
    QObject::connect(&runner, &QTimer::timeout, [&] { ++stored; });
    runner.start();
    QElapsedTimer wall;
    wall.start();
    while (stored < runs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    runner.stop();
    const double runsPerSecond = runs / (wall.elapsed() / 1000.0);
    // Let the last pushes arrive.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    QByteArray report = "report";
    for (const auto &[at, version] : std::as_const(commits))
        report += ' ' + QByteArray::number(version);
    client.write(report + '\n');
    QHash<quint64, qint64> lastPage;
    for (;;) {
        const QByteArray line = waitLine("", 60000);
        if (line.isEmpty() || line == "end")
            break;
        const QList<QByteArray> w = line.split(' ');
        if (w.value(0) == "at")
            lastPage.insert(w.value(1).toULongLong(), w.value(2).toLongLong());
    }
    QList<double> latencies;
    int missing = 0;
    for (const auto &[at, version] : std::as_const(commits)) {
        const qint64 when = lastPage.value(version, -1);
        if (version == 0 || when < 0)
            ++missing;
        else
            latencies << (when - at) / 1e6;
    }
    client.write("quit\n");
    client.waitForFinished(10000);

    out << "pages connected:                      " << pages << "\n";
    out << "runs stored:                          " << runs << " at " << QString::number(runsPerSecond, 'f', 1) << " per second\n";
    out << "storing one run (two ticks), median:  " << QString::number(percentile(storeMs, 0.5), 'f', 2) << " ms\n";
    out << "commit -> all messages handed over:   " << QString::number(percentile(handedOver, 0.5), 'f', 2) << " ms median, "
        << QString::number(percentile(handedOver, 0.99), 'f', 2) << " ms p99\n";
    out << "commit -> last page has it, median:   " << QString::number(percentile(latencies, 0.5), 'f', 2) << " ms\n";
    out << "commit -> last page has it, p99:      " << QString::number(percentile(latencies, 0.99), 'f', 2) << " ms (aim < 50)\n";
    out << "commit -> last page has it, max:      " << QString::number(percentile(latencies, 1.0), 'f', 2) << " ms\n";
    out << "runs not seen by every page:          " << missing << "\n";
    out << "idle tick CPU, no page:               " << QString::number(tick0, 'f', 1) << " us (median)\n";
    out << "idle tick CPU, " << pages << " pages:             " << QString::number(tickN, 'f', 1) << " us (median)\n";
    out << "idle tick ratio " << pages << "/0:                 " << QString::number(tick0 > 0 ? tickN / tick0 : 0, 'f', 3) << " (aim < 1.1)\n";
    out << "station CPU while idle, no page:      " << QString::number(cpu0, 'f', 2) << " ms per second\n";
    out << "station CPU while idle, " << pages << " pages:    " << QString::number(cpuN, 'f', 2) << " ms per second (heartbeats)\n";
    out << "resident memory per connected page:   " << QString::number(double(rssPages - rss0) / pages, 'f', 1) << " KiB\n";
    out.flush();
    return 0;
}
