// bench_backup: what a copy of the database costs, and whether the 50 ms cycle notices it.
//   1. One copy of a database with 500 participants and 10,000 runs: SQLite's online backup into a new
//      encrypted file, timed on the calling thread; and the whole request through the worker thread
//      (copy, rename, rotation) as the station makes it.
//   2. The cycle with its real 50 ms timer, connected to the simulator's PLC in the same process and
//      exchanging every tick, for a few seconds without copies and then with copies back to back: the
//      longest tick, and the longest gap between two ticks (a blocked event loop would show there).

#include "Backups.h"
#include "Clock.h"
#include "LaneCycle.h"
#include "PlcLink.h"
#include "PlcSim.h"
#include "RegisterMirror.h"
#include "SampleRace.h"
#include "StationData.h"
#include "Texts.h"
#include "TraModBusTCPClient.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>

namespace {

QTextStream out(stdout);

bool fail(const QString &what)
{
    out << "FAILED: " << what << Qt::endl;
    return false;
}

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

double maximum(const QList<double> &values)
{
    return values.isEmpty() ? 0 : *std::max_element(values.begin(), values.end());
}

// Runs the event loop for `ms` milliseconds.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Station
{
    QTemporaryDir dir;
    StationData data;
    TraModBusTCPClient plc;
    PlcLink link{&plc};
    RegisterMirror mirror;
    LaneCycle cycle{&data, &plc, &link, &mirror};
    PlcSim sim{100, 200};
    Backups backups{data.Connection};

    bool setUp()
    {
        data.errorLog.setShower([](const QString &m) { out << "log: " << m << Qt::endl; });
        if (const QString error = SampleRace::openNewDatabase(&data, dir.path()); !error.isEmpty())
            return fail(error);
        if (!SampleRace::fill(&data, 500, 10000))
            return fail(QStringLiteral("sample race"));
        QObject::connect(&backups, &Backups::memoLine, [](const QString &line) { out << "memo: " << line << Qt::endl; });
        return true;
    }

    bool connect()
    {
        quint16 port = 0;
        {
            QTcpServer probe;
            if (!probe.listen(QHostAddress::LocalHost, 0))
                return fail(QStringLiteral("no free port"));
            port = probe.serverPort();
        }
        if (!sim.listen(port))
            return fail(sim.errorString());
        link.setPort(port);
        DataSet *s = data.SettingsT;
        if (!(s->isEmpty() ? s->append() : s->edit()) || !s->setValue(QStringLiteral("Ip"), QStringLiteral("127.0.0.1"))
            || !s->setValue(QStringLiteral("InpAddr"), 100) || !s->setValue(QStringLiteral("OutAddr"), 200) || !s->post())
            return fail(s->lastError());
        cycle.VersenyVanBtnClick(true);
        for (int i = 0; i < 200 && plc.State() != TraModBusTCPClient::SocketState::Connected; ++i) {
            cycle.Timer1Timer();
            runFor(10);
        }
        return plc.State() == TraModBusTCPClient::SocketState::Connected || fail(QStringLiteral("no connection"));
    }
};

void copyTime(Station &s)
{
    out << "== one copy: 500 participants, 10,000 runs ==" << Qt::endl;
    const QString source = s.dir.filePath(QStringLiteral("Lejtra.mdb"));
    QList<double> ms;
    qint64 size = 0;
    for (int i = 0; i < 10; ++i) {
        const QString target = s.dir.filePath(QStringLiteral("copy%1.mdb").arg(i));
        QElapsedTimer t;
        t.start();
        QString error;
        if (!Backups::copyDatabase(source, Texts::DatabasePassword, target, &error))
            return (void)fail(error);
        ms << t.nsecsElapsed() / 1e6;
        size = QFileInfo(target).size();
    }
    out << QStringLiteral("online backup into a new encrypted file (%1 KiB): median %2 ms, max %3 ms (10 copies)")
               .arg(size / 1024).arg(median(ms), 0, 'f', 1).arg(maximum(ms), 0, 'f', 1)
        << Qt::endl;

    // As the station makes them: requested, made on the worker thread, renamed, rotated, reported.
    QList<double> whole;
    for (int i = 0; i < 10; ++i) {
        QElapsedTimer t;
        t.start();
        QEventLoop done;
        auto c = QObject::connect(&s.backups, &Backups::copiesChanged, &done, &QEventLoop::quit);
        s.backups.request();
        done.exec();
        QObject::disconnect(c);
        whole << t.nsecsElapsed() / 1e6;
    }
    out << QStringLiteral("request -> copy reported by the worker: median %1 ms, max %2 ms")
               .arg(median(whole), 0, 'f', 1).arg(maximum(whole), 0, 'f', 1)
        << Qt::endl;
}

void ticksWhileCopying(Station &s)
{
    out << "== the 50 ms cycle while copies are made (real timer, PLC exchange every tick) ==" << Qt::endl;
    if (!s.connect())
        return;
    QTimer timer;
    timer.setInterval(LaneCycle::IntervalMs);
    s.cycle.setTimer(&timer);
    QList<double> tickMs;
    QList<double> gapMs;
    QElapsedTimer since;
    bool copying = false;
    QObject::connect(&timer, &QTimer::timeout, &s.cycle, [&] {
        if (since.isValid())
            gapMs << since.nsecsElapsed() / 1e6;
        since.start();
        QElapsedTimer t;
        t.start();
        s.cycle.Timer1Timer();
        if (copying)
            s.backups.request(); // as a stored run would; while one runs it only marks one more
        tickMs << t.nsecsElapsed() / 1e6;
    });
    int copies = 0;
    QObject::connect(&s.backups, &Backups::copyMade, [&] { ++copies; });

    for (const bool withCopies : {false, true}) {
        tickMs.clear();
        gapMs.clear();
        since.invalidate();
        copying = withCopies;
        copies = 0;
        timer.start();
        runFor(6000);
        timer.stop();
        s.backups.waitForIdle();
        out << QStringLiteral("%1: %2 ticks, tick median %3 ms, longest tick %4 ms; gap between ticks median %5 ms, longest %6 ms%7")
                   .arg(withCopies ? QStringLiteral("copies back to back") : QStringLiteral("no copies         "))
                   .arg(tickMs.size()).arg(median(tickMs), 0, 'f', 2).arg(maximum(tickMs), 0, 'f', 2)
                   .arg(median(gapMs), 0, 'f', 1).arg(maximum(gapMs), 0, 'f', 1)
                   .arg(withCopies ? QStringLiteral("; %1 copies made").arg(copies) : QString())
            << Qt::endl;
    }
    out << QStringLiteral("copies kept after rotation: %1").arg(s.backups.copies().size()) << Qt::endl;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Station station;
    if (!station.setUp())
        return 1;
    copyTime(station);
    ticksWhileCopying(station);
    return 0;
}
