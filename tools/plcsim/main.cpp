// plcsim: a stand-in for the slides' PLC. Listens for the station on the given address and port, models
// both slides' handshake and takes commands on stdin, one per line; prints one line per event on stdout.

#include "FaultProxy.h"
#include "PlcSim.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTextStream>
#include <unistd.h>

static void say(const QString &line)
{
    // Created once on first use and shared by every caller.
    static QTextStream out(stdout);
    out << line << Qt::endl; // flushed: tests follow the output line by line
}

// Shown in the help text and after any unknown command.
static const char *Help =
    "commands: run <slide> <hundredths> | lamp <slide> <bits> | error <slide> <value> | auto on|off |"
    " drop | silent on|off | late <ms> | split on|off | refuse read|write <code> | refuse off |"
    " hangup on|off | reset on|off | badheader on|off | quit";

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("PLC simulator of the slide-race station. ") + QLatin1String(Help));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("address"), QStringLiteral("Listen address (default 127.0.0.1)."), QStringLiteral("ip"), QStringLiteral("127.0.0.1")});
    parser.addOption({QStringLiteral("port"), QStringLiteral("Listen port (default 5020; 0 picks a free one)."), QStringLiteral("port"), QStringLiteral("5020")});
    parser.addOption({QStringLiteral("input-base"), QStringLiteral("First input register (default 100)."), QStringLiteral("reg"), QStringLiteral("100")});
    parser.addOption({QStringLiteral("output-base"), QStringLiteral("First output register (default 200)."), QStringLiteral("reg"), QStringLiteral("200")});
    parser.addOption({QStringLiteral("auto"), QStringLiteral("Make runs with random times on armed slides.")});
    parser.process(app);

    bool ok1, ok2, ok3;
    const uint port = parser.value(QStringLiteral("port")).toUInt(&ok1);
    const uint inBase = parser.value(QStringLiteral("input-base")).toUInt(&ok2);
    const uint outBase = parser.value(QStringLiteral("output-base")).toUInt(&ok3);
    const QHostAddress address(parser.value(QStringLiteral("address")));
    // The bounds keep every register inside the 65535-register map: inputs use base+0 to +5, so an
    // input base of 65529 reaches 65534; outputs use base+0 to +2, so 65532 reaches 65534.
    if (!ok1 || !ok2 || !ok3 || port > 65535 || inBase > 65529 || outBase > 65532 || address.isNull()) {
        QTextStream(stderr) << "plcsim: bad address, port or register base\n";
        return 2;
    }

    // The Modbus server listens on a free loopback port of its own; the proxy faces the station.
    quint16 backendPort = 0;
    {
        // Binding port 0 gets a free loopback port; the probe closes at the end of this block so
        // the Modbus server can bind the same port.
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0)) {
            QTextStream(stderr) << "plcsim: no free loopback port\n";
            return 1;
        }
        backendPort = probe.serverPort();
    }
    // The server starts before the proxy, which connects to backendPort for each station
    // connection.
    PlcSim sim{quint16(inBase), quint16(outBase)};
    if (!sim.listen(backendPort)) {
        QTextStream(stderr) << "plcsim: Modbus server: " << sim.errorString() << '\n';
        return 1;
    }
    FaultProxy proxy(backendPort);
    if (!proxy.listen(address, quint16(port))) {
        QTextStream(stderr) << "plcsim: cannot listen on " << address.toString() << ':' << port << ": "
                            << proxy.errorString() << '\n';
        return 1;
    }
    // Both event streams go to stdout in the order they are emitted.
    QObject::connect(&sim, &PlcSim::event, &say);
    QObject::connect(&proxy, &FaultProxy::event, &say);
    sim.setAuto(parser.isSet(QStringLiteral("auto")));
    // Reports the proxy's actual port, which matters when port 0 lets the system pick one.
    say(QStringLiteral("listening %1 %2").arg(address.toString()).arg(proxy.serverPort()));

    auto handle = [&](const QString &line) {
        // simplified collapses runs of whitespace, so extra spaces, tabs and a trailing carriage
        // return are accepted.
        const QStringList w = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (w.isEmpty())
            return;
        const QString cmd = w.first();
        // Returns 0 and sets *ok to false when word i is missing; otherwise toInt sets *ok.
        const auto num = [&](int i, bool *ok) { return i < w.size() ? w.at(i).toInt(ok) : (*ok = false, 0); };
        // on is true only for exactly "on"; onOff also accepts "off", so any other word falls
        // through to the help text.
        const bool on = w.size() > 1 && w.at(1) == QLatin1String("on");
        const bool onOff = w.size() > 1 && (on || w.at(1) == QLatin1String("off"));
        bool a = false, b = false;
        if (cmd == QLatin1String("run") || cmd == QLatin1String("lamp") || cmd == QLatin1String("error")) {
            const int slide = num(1, &a), value = num(2, &b);
            // The PlcSim setters do the range checks; a missing or non-numeric argument skips
            // them.
            const bool done = a && b
                && (cmd == QLatin1String("run") ? sim.run(slide, value)
                    : cmd == QLatin1String("lamp") ? sim.setLamp(slide, value) : sim.setError(slide, value));
            if (!done)
                say(QStringLiteral("bad command: ") + line.trimmed() + QStringLiteral(" (slide 1 or 2, value 0..65535)"));
        } else if (cmd == QLatin1String("drop")) {
            proxy.dropAll();
            say(QStringLiteral("drop"));
        } else if (cmd == QLatin1String("silent") && onOff) {
            proxy.setSilent(on);
            say(QStringLiteral("silent ") + w.at(1));
        } else if (cmd == QLatin1String("split") && onOff) {
            proxy.setSplit(on);
            say(QStringLiteral("split ") + w.at(1));
        } else if (cmd == QLatin1String("refuse") && w.size() == 2 && w.at(1) == QLatin1String("off")) {
            // Function 3 clears the read refusal and 16 clears the write refusal.
            proxy.setRefusal(3, 0);
            proxy.setRefusal(16, 0);
            say(QStringLiteral("refuse off"));
        } else if (cmd == QLatin1String("refuse") && w.size() == 3
                   && (w.at(1) == QLatin1String("read") || w.at(1) == QLatin1String("write")) && num(2, &a) > 0 && a
                   && num(2, &a) < 128) {
            // Accepted only with exactly three words and an exception code from 1 to 127; "read"
            // maps to function 3 and "write" to 16.
            proxy.setRefusal(w.at(1) == QLatin1String("read") ? 3 : 16, quint8(num(2, &a)));
            say(QStringLiteral("refuse %1 %2").arg(w.at(1)).arg(num(2, &a)));
        } else if ((cmd == QLatin1String("hangup") || cmd == QLatin1String("reset") || cmd == QLatin1String("badheader"))
                   && onOff) {
            if (cmd == QLatin1String("hangup"))
                proxy.setHangUp(on);
            else if (cmd == QLatin1String("reset"))
                proxy.setReset(on);
            else
                proxy.setBrokenHeader(on);
            say(cmd + QLatin1Char(' ') + w.at(1));
        } else if (cmd == QLatin1String("auto") && onOff) {
            sim.setAuto(on);
            say(QStringLiteral("auto ") + w.at(1));
        } else if (cmd == QLatin1String("late") && num(1, &a) >= 0 && a) {
            // Any non-negative integer is accepted; 0 sends replies at once.
            proxy.setLateMs(num(1, &a));
            say(QStringLiteral("late %1").arg(num(1, &a)));
        } else if (cmd == QLatin1String("quit")) {
            say(QStringLiteral("quit"));
            app.quit();
        } else {
            say(QStringLiteral("bad command: ") + line.trimmed() + QStringLiteral("; ") + QLatin1String(Help));
        }
    };

    // stdin is read through the event loop, so commands interleave with network traffic without
    // blocking it.
    QSocketNotifier stdinNotifier(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray input;
    QObject::connect(&stdinNotifier, &QSocketNotifier::activated, [&] {
        char chunk[512];
        // Reads whatever is available, up to 512 bytes, which may hold several lines or part of
        // one.
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n <= 0) {
            stdinNotifier.setEnabled(false); // end of input: keep serving until killed
            return;
        }
        input.append(chunk, n);
        qsizetype eol;
        // Handles every complete line; a trailing partial line stays in input until its newline
        // arrives.
        while ((eol = input.indexOf('\n')) >= 0) {
            const QString line = QString::fromLocal8Bit(input.left(eol));
            input.remove(0, eol + 1);
            handle(line);
        }
    });
    return app.exec();
}
