// Sequential request/reply exchanges against the simulator: our TraModBusTCPClient and Qt's
// QModbusTcpClient side by side, the same read of six holding registers, one request in flight, the
// whole process (and the simulator it starts) pinned to one core. Prints exchanges per second, CPU time
// of this process per exchange, and the ratio of the two.
// Usage: plcbench [exchanges per round, default 20000] [core, default 0]

#include "TraModBusTCPClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QModbusReply>
#include <QModbusTcpClient>
#include <QProcess>
#include <QTextStream>
#include <QTimer>
#include <QUrl>
#include <QVariant>

#include <sched.h>
#include <sys/resource.h>

namespace {

struct Figures
{
    double perSecond = 0;
    double cpuMicros = 0; // per exchange
    bool ok = false;
};

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

template<typename Start>
Figures measure(int exchanges, Start startChain)
{
    QEventLoop loop;
    int done = 0;
    bool failed = false;
    QElapsedTimer wall;
    // Returns true while the chain should send another request. A failure sets failed without
    // counting, because the || short-circuits past ++done. With exchanges = 3, the first two
    // successes return true; the third raises done to 3, quits the loop and returns false.
    auto next = [&](bool ok) {
        if (!ok)
            failed = true;
        if (failed || ++done >= exchanges)
            loop.quit();
        return !failed && done < exchanges;
    };
    // A single-shot timeout after 120 s marks the round failed and ends the loop, so a reply that
    // never comes cannot hang the benchmark.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, [&] { failed = true; loop.quit(); });
    guard.start(120000);
    // CPU and wall time both start just before the first request and stop after the loop exits, so
    // each figure spans the whole chain.
    const double cpu0 = cpuSeconds();
    wall.start();
    startChain(next);
    loop.exec();
    const double seconds = double(wall.nsecsElapsed()) / 1e9;
    const double cpu = cpuSeconds() - cpu0;
    Figures f;
    // ok needs every exchange to be counted. After a failure or a guard timeout, perSecond and
    // cpuMicros are still computed, from the exchanges that did complete.
    f.ok = !failed && done == exchanges;
    f.perSecond = done / seconds;
    f.cpuMicros = cpu / done * 1e6;
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    // A count below 100, or a non-numeric argument (atoi gives 0), becomes 100.
    const int exchanges = argc > 1 ? std::max(100, atoi(argv[1])) : 20000;
    const int core = argc > 2 ? atoi(argv[2]) : 0;

    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(core, &set);
    // A pid of 0 applies the mask to the calling thread. A core the machine lacks makes the call
    // fail, and the program exits with 1.
    if (sched_setaffinity(0, sizeof set, &set) != 0) {
        out << "cannot pin to core " << core << Qt::endl;
        return 1;
    }

    // The simulator inherits the affinity: client and server share the one core.
    QProcess sim;
    sim.start(QStringLiteral(PLCSIM_PATH), {"--port", "0"});
    if (!sim.waitForStarted() || !sim.waitForReadyRead(5000)) {
        out << "cannot start the simulator " << PLCSIM_PATH << Qt::endl;
        return 1;
    }
    // The port is taken as the third space-separated word of the simulator's first output line. If
    // that word is missing, value(2) is empty, toUShort gives 0, and the connection wait below
    // fails.
    const QStringList words = QString::fromUtf8(sim.readLine()).trimmed().split(QLatin1Char(' '));
    const quint16 port = words.value(2).toUShort();
    out << "simulator on 127.0.0.1:" << port << ", core " << core << ", " << exchanges << " exchanges per round" << Qt::endl;

    TraModBusTCPClient ours;
    ours.setAddr(QStringLiteral("127.0.0.1"));
    ours.setPort(QString::number(port));
    ours.setAutoConnect(false);
    ours.Connect();
    QModbusTcpClient theirs;
    theirs.setConnectionParameter(QModbusDevice::NetworkAddressParameter, QStringLiteral("127.0.0.1"));
    theirs.setConnectionParameter(QModbusDevice::NetworkPortParameter, port);
    theirs.connectDevice();
    {
        QEventLoop wait;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &wait, [&] {
            if (ours.State() == TraModBusTCPClient::SocketState::Connected && theirs.state() == QModbusDevice::ConnectedState)
                wait.quit();
        });
        poll.start(10);
        QTimer::singleShot(5000, &wait, &QEventLoop::quit);
        wait.exec();
    }
    if (ours.State() != TraModBusTCPClient::SocketState::Connected || theirs.state() != QModbusDevice::ConnectedState) {
        out << "no connection to the simulator" << Qt::endl;
        return 1;
    }

    auto runOurs = [&](int n) {
        return measure(n, [&](auto next) {
            // The connection is held in a shared_ptr so the handler can disconnect itself when the
            // chain ends. Otherwise it would outlive this round and keep calling next, which
            // refers to locals of a finished measure.
            auto conn = std::make_shared<QMetaObject::Connection>();
            *conn = QObject::connect(&ours, &TraModBusTCPClient::OnReadHoldingRegisters, &ours,
                                     [&, next, conn](TraModBusTCPClient *, const QList<quint16> &, int count) {
                                         if (next(count == 6))
                                             ours.ReadHoldingRegisters(100, 6);
                                         else
                                             QObject::disconnect(*conn);
                                     });
            if (!ours.ReadHoldingRegisters(100, 6))
                next(false);
        });
    };
    auto runTheirs = [&](int n) {
        return measure(n, [&](auto next) {
            // The request function captures its own shared_ptr, so every finished handler can send
            // the next read. This keeps exactly one request in flight.
            auto send = std::make_shared<std::function<void()>>();
            *send = [&, next, send] {
                QModbusReply *reply = theirs.sendReadRequest(QModbusDataUnit(QModbusDataUnit::HoldingRegisters, 100, 6), 255);
                if (!reply) {
                    next(false);
                    return;
                }
                QObject::connect(reply, &QModbusReply::finished, &theirs, [reply, next, send] {
                    // deleteLater only frees the reply once control returns to the event loop, so
                    // error() and result() can still be read below.
                    reply->deleteLater();
                    const bool ok = reply->error() == QModbusDevice::NoError && reply->result().valueCount() == 6;
                    if (next(ok))
                        (*send)();
                });
            };
            (*send)();
        });
    };

    // Both warm-up rounds' figures are discarded.
    runOurs(500); // warm-up
    runTheirs(500);
    // For each client, keeps the round with the most exchanges per second, with that round's CPU
    // figure. A default Figures has perSecond 0, so the first successful round always replaces it.
    Figures best[2];
    for (int round = 0; round < 3; ++round) {
        const Figures a = runOurs(exchanges);
        const Figures b = runTheirs(exchanges);
        if (!a.ok || !b.ok) {
            out << "round " << round + 1 << " failed (ours " << a.ok << ", QModbusTcpClient " << b.ok << ")" << Qt::endl;
            return 1;
        }
        out << QStringLiteral("round %1: TraModBusTCPClient %2/s %3 us CPU | QModbusTcpClient %4/s %5 us CPU")
                   .arg(round + 1).arg(a.perSecond, 0, 'f', 0).arg(a.cpuMicros, 0, 'f', 1)
                   .arg(b.perSecond, 0, 'f', 0).arg(b.cpuMicros, 0, 'f', 1) << Qt::endl;
        if (a.perSecond > best[0].perSecond) best[0] = a;
        if (b.perSecond > best[1].perSecond) best[1] = b;
    }
    out << Qt::endl << QStringLiteral("%1 %2 %3").arg(QStringLiteral("client"), -20).arg(QStringLiteral("exchanges/s"), 12).arg(QStringLiteral("CPU us/exchange"), 16) << Qt::endl;
    out << QStringLiteral("%1 %2 %3").arg(QStringLiteral("TraModBusTCPClient"), -20).arg(best[0].perSecond, 12, 'f', 0).arg(best[0].cpuMicros, 16, 'f', 1) << Qt::endl;
    out << QStringLiteral("%1 %2 %3").arg(QStringLiteral("QModbusTcpClient"), -20).arg(best[1].perSecond, 12, 'f', 0).arg(best[1].cpuMicros, 16, 'f', 1) << Qt::endl;
    // Above 1 in the first ratio means ours completes more exchanges per second. Above 1 in the
    // second means ours spends more CPU per exchange.
    out << QStringLiteral("ratio (ours / Qt): %1x exchanges per second, %2x CPU per exchange")
               .arg(best[0].perSecond / best[1].perSecond, 0, 'f', 2).arg(best[0].cpuMicros / best[1].cpuMicros, 0, 'f', 2) << Qt::endl;

    // Asks the simulator to exit on its own and kills it if it has not finished within 3 s.
    sim.write("quit\n");
    if (!sim.waitForFinished(3000))
        sim.kill();
    return 0;
}
