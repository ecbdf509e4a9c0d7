// bench_timing: what the lane cycle costs and how fast a run gets into the database.
//   1. CPU and wall time of one tick with 10,000 runs stored: idle (race mode, nothing armed, one
//      exchange with the PLC), and a tick that accepts a time (record, run row committed, ranking).
//   2. Time from the PLC setting a time register to the run row being committed, with the real 50 ms
//      timer (the aim: within two ticks, 100 ms).
//   3. Resident memory of the whole station (main window, scoreboard) over an accelerated race day of
//      2,000 runs (the aim: flat).
//   4. The tick while another connection holds the database's write lock: the longest tick (the aim:
//      far below a second; a plain post would wait the engine's usual 5 s), and the time from the
//      lock's release to the held runs being stored.
// The PLC is the simulator's model on a loopback Modbus TCP server in the same process.

#include "AppPaths.h"
#include "Clock.h"
#include "LaneCycle.h"
#include "MainFrm.h"
#include "PlcLink.h"
#include "PlcSim.h"
#include "RaceTime.h"
#include "RegisterMirror.h"
#include "RunRecorder.h"
#include "SampleRace.h"
#include "StationData.h"
#include "TVFrm.h"
#include "Texts.h"
#include "TraModBusTCPClient.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTextStream>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>
#include <ctime>

namespace {

// All sections share this stdout stream, and each line ends with Qt::endl, which flushes it, so
// output appears while a long section is still running.
QTextStream out(stdout);

// CLOCK_PROCESS_CPUTIME_ID sums the CPU of every thread in the process. tv_sec is cast to qint64
// before the multiplication so the nanosecond count cannot overflow a 32-bit type.
qint64 cpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// This works only where /proc exists. For a line such as "VmRSS:   123456 kB", mid(6) drops the
// label, trimmed() removes the padding and the first space-separated field "123456" becomes 123456
// KiB. If the file cannot be read or has no such line, -1 is returned.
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

// Listening on port 0 lets the system pick a free port. The probe is destroyed on return, which
// releases the port for the simulator to listen on. If listen fails, 0 is returned.
quint16 freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

struct Stats
{
    QList<double> values;
    // pct sorts values in place, which is why it is not const. The index is floor(p * n) capped at
    // n - 1. With 200 values, p = 0.99 gives index 198 and p = 1.0 gives 200, capped to 199, the
    // maximum.
    double pct(double p)
    {
        std::sort(values.begin(), values.end());
        return values.isEmpty() ? 0 : values.at(std::min<qsizetype>(values.size() - 1, qsizetype(p * values.size())));
    }
    // This is the plain arithmetic mean, and 0 for an empty list, so sections that failed early
    // still print.
    double mean() const
    {
        double s = 0;
        for (double v : values)
            s += v;
        return values.isEmpty() ? 0 : s / values.size();
    }
};

// The PLC must know a slide is armed before a run can happen on it: arming resets its time register.
// Ready once the simulator has seen the arming and a read reply has come after it.
struct ArmWatch
{
    // The slide number is 1 or 2, matching the "armed N" text the simulator emits and the numbers
    // passed to sim.run.
    int slide = 0;
    bool armed = false;
    int readsAfter = 0;
    // Both lambdas capture this, so a watch must stay at the same address for as long as the
    // simulator and the client can emit.
    ArmWatch(PlcSim *sim, TraModBusTCPClient *plc)
    {
        QObject::connect(sim, &PlcSim::event, sim, [this](const QString &line) {
            if (line == QStringLiteral("armed %1").arg(slide))
                armed = true;
        });
        // Only read replies that arrive after the "armed" event are counted, so a reply already in
        // flight before the arming does not make the watch ready.
        QObject::connect(plc, &TraModBusTCPClient::OnReadHoldingRegisters, plc, [this] {
            if (armed)
                ++readsAfter;
        });
    }
    // This must be called before the slide is armed, because a call after the simulator's "armed"
    // event would clear the flag and miss it.
    void expect(int s)
    {
        slide = s;
        armed = false;
        readsAfter = 0;
    }
    bool ready() const { return armed && readsAfter > 0; }
};

bool fail(const QString &what)
{
    out << "FAILED: " << what << Qt::endl;
    return false;
}

// A station without windows on its own database, connected to an in-process PLC.
struct Bench
{
    // Members are built in declaration order, so plc exists before link, and data, plc, link and
    // mirror all exist before cycle takes their addresses. The watch comes after sim and plc for
    // the same reason.
    QTemporaryDir dir;
    StationData data;
    TraModBusTCPClient plc;
    PlcLink link{&plc};
    RegisterMirror mirror;
    LaneCycle cycle{&data, &plc, &link, &mirror};
    // The 100 and 200 given to the simulator are the same values written to InpAddr and OutAddr in
    // the settings below.
    PlcSim sim{100, 200};
    ArmWatch watch{&sim, &plc};
    QList<int> participants;

    bool setUp(int runs)
    {
        data.errorLog.setShower([](const QString &m) { out << "log: " << m << Qt::endl; });
        // addParticipants runs only if the database opened, so error holds whichever step failed
        // first.
        QString error = SampleRace::openNewDatabase(&data, dir.path());
        if (error.isEmpty())
            error = SampleRace::addParticipants(&data, 200, &participants);
        if (!error.isEmpty())
            return fail(error);
        // The day so far, in one transaction.
        if (!data.Connection->begin(&error))
            return fail(error);
        const QDateTime day(QDate(2026, 12, 12), QTime(9, 0));
        for (int i = 0; i < runs; ++i) {
            // Runs are 3 s apart and take 500 + (i*37) % 2500 hundredths, so 5.00 to 29.99 s; for
            // example i = 100 gives 3700 % 2500 = 1200, which is 17.00 s. Participants are used in
            // turn, and odd i goes to yellow.
            const QVariantList values{Engine::dateTimeText(day.addSecs(i * 3)),
                                      Engine::dateTimeText(RaceTime::fromHundredths(500 + (i * 37) % 2500)),
                                      participants.at(i % participants.size()),
                                      i % 2 ? Texts::SlideYellow : Texts::SlideRed};
            if (!data.Connection->execute(QStringLiteral("INSERT INTO Csúszás (Időpont, Idő, CsuszoID, Lejtra) VALUES (?, ?, ?, ?)"),
                                          &error, values))
                return fail(error);
        }
        if (!data.Connection->commit(&error))
            return fail(error);
        // The rows were inserted with direct SQL, so the run table and both rankings are
        // re-queried to show them.
        if (!data.CsuszasT->requery() || !data.Rangsor1T->requery() || !data.Rangsor2T->requery())
            return fail(QStringLiteral("requery"));

        const quint16 port = freePort();
        if (!sim.listen(port))
            return fail(sim.errorString());
        link.setPort(port);
        DataSet *s = data.SettingsT;
        if (!s->append() || !s->setValue(QStringLiteral("Ip"), QStringLiteral("127.0.0.1"))
            || !s->setValue(QStringLiteral("InpAddr"), 100) || !s->setValue(QStringLiteral("OutAddr"), 200) || !s->post())
            return fail(s->lastError());
        // This is called with true before the first tick, so the ticks below run in the mode the
        // measured sections expect.
        cycle.VersenyVanBtnClick(true);
        // Connect and let the first exchanges go by.
        for (int i = 0; i < 200 && plc.State() != TraModBusTCPClient::SocketState::Connected; ++i) {
            cycle.Timer1Timer();
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        }
        // This returns true once the client reports Connected, otherwise fail() prints a message
        // and returns false. The loop above allows up to 200 ticks, each followed by an event wait
        // of up to 10 ms.
        return plc.State() == TraModBusTCPClient::SocketState::Connected || fail(QStringLiteral("no connection"));
    }

    // Runs events until the reply of the last request is in.
    void settle()
    {
        QElapsedTimer t;
        t.start();
        // The wait is capped at 1 s, so a reply that never comes cannot hang the bench. The final
        // processEvents delivers anything the reply itself queued.
        while (link.waitingForReply() && t.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        QCoreApplication::processEvents();
    }

    // One measured tick: {cpu µs, wall µs}.
    std::pair<double, double> measuredTick()
    {
        // Only the synchronous Timer1Timer call is measured. Work done later, when the reply
        // arrives, falls outside both numbers, and the CPU figure includes every thread in the
        // process.
        const qint64 c0 = cpuNs();
        QElapsedTimer w;
        w.start();
        cycle.Timer1Timer();
        const qint64 wall = w.nsecsElapsed();
        return {(cpuNs() - c0) / 1000.0, wall / 1000.0};
    }

    // Arms a slide and ticks until the PLC's zero has been seen.
    bool armReady(LaneCycle::Slide slide, int participant)
    {
        MemDataSet *m = slide == LaneCycle::Slide::Red ? data.Mem1T : data.Mem2T;
        m->edit();
        m->setValue(slide == LaneCycle::Slide::Red ? QStringLiteral("Csuszo1ID") : QStringLiteral("Csuszo2ID"), participant);
        watch.expect(slide == LaneCycle::Slide::Red ? 1 : 2);
        cycle.arm(slide);
        // The loop ends once NullaraVar(slide) is false and the watch has seen the arming plus a
        // read, and it gives up after 50 ticks with settles. The result repeats the same test, so
        // giving up returns false.
        for (int i = 0; i < 50 && (cycle.NullaraVar(slide) || !watch.ready()); ++i) {
            cycle.Timer1Timer();
            settle();
        }
        return !cycle.NullaraVar(slide) && watch.ready();
    }

    // Run number i (red and yellow in turn): armed, made by the PLC, ticks until its time has been
    // read (their wall times go to `waiting`); the next tick takes it.
    bool runUntilSeen(int i, int hundredths, Stats *waiting = nullptr)
    {
        // Even i arms red and odd i arms yellow, and the participant list is cycled through.
        const auto slide = i % 2 ? LaneCycle::Slide::Yellow : LaneCycle::Slide::Red;
        if (!armReady(slide, participants.at(i % participants.size())))
            return false;
        sim.run(slide == LaneCycle::Slide::Red ? 1 : 2, hundredths);
        const auto timeInput = slide == LaneCycle::Slide::Red ? RegisterMirror::Input::T1 : RegisterMirror::Input::T2;
        // The loop ticks until the mirror shows a non-zero time register for the slide, at most 10
        // times. Those ticks are the "waiting" ones, kept apart from the tick that takes the time.
        for (int k = 0; k < 10 && mirror.input(timeInput) == 0; ++k) {
            const double wall = measuredTick().second;
            if (waiting)
                waiting->values << wall;
            settle();
        }
        return true;
    }
};

void tickCost()
{
    out << "== tick cost, 10,000 runs stored ==" << Qt::endl;
    Bench b;
    if (!b.setUp(10000))
        return;
    Stats idleCpu, idleWall;
    // Each of the 2,000 idle ticks is followed by a settle, so the next tick starts with no reply
    // pending.
    for (int i = 0; i < 2000; ++i) {
        const auto [cpu, wall] = b.measuredTick();
        idleCpu.values << cpu;
        idleWall.values << wall;
        b.settle();
    }
    out << QStringLiteral("idle tick (one exchange):      cpu mean %1 µs, median %2 µs, p99 %3 µs; wall median %4 µs")
               .arg(idleCpu.mean(), 0, 'f', 1).arg(idleCpu.pct(0.5), 0, 'f', 1).arg(idleCpu.pct(0.99), 0, 'f', 1)
               .arg(idleWall.pct(0.5), 0, 'f', 1)
        << Qt::endl;

    Stats acceptCpu, acceptWall, storeWall, rankingWall;
    QElapsedTimer phase;
    qint64 posted = 0, ranked = 0;
    // posted is the time from the start of the tick to the run row's afterPost, and ranked is the
    // time to a ranking's rowsReset. If both rankings reset, ranked holds the later one, so ranked
    // - posted covers the re-query after the commit.
    QObject::connect(b.data.CsuszasT, &DataSet::afterPost, [&] { posted = phase.nsecsElapsed(); });
    for (DataSet *q : {static_cast<DataSet *>(b.data.Rangsor1T), static_cast<DataSet *>(b.data.Rangsor2T)})
        QObject::connect(q, &DataSet::rowsReset, [&] { ranked = phase.nsecsElapsed(); });
    // There are 200 accepted runs, with times of 7.00 to 8.99 s, alternating red and yellow.
    for (int i = 0; i < 200; ++i) {
        if (!b.runUntilSeen(i, 700 + i))
            return (void)fail(QStringLiteral("arming"));
        phase.start();
        const auto [cpu, wall] = b.measuredTick(); // this tick accepts the time
        acceptCpu.values << cpu;
        acceptWall.values << wall;
        storeWall.values << posted / 1000.0;
        rankingWall.values << (ranked - posted) / 1000.0;
        b.settle();
    }
    out << QStringLiteral("tick with an acceptance:       cpu mean %1 µs, median %2 µs, p99 %3 µs; wall median %4 µs, p99 %5 µs")
               .arg(acceptCpu.mean(), 0, 'f', 1).arg(acceptCpu.pct(0.5), 0, 'f', 1).arg(acceptCpu.pct(0.99), 0, 'f', 1)
               .arg(acceptWall.pct(0.5), 0, 'f', 1).arg(acceptWall.pct(0.99), 0, 'f', 1)
        << Qt::endl;
    out << QStringLiteral("  of which run row posted (commit):   median %1 µs, p99 %2 µs; ranking re-query: median %3 µs, p99 %4 µs")
               .arg(storeWall.pct(0.5), 0, 'f', 1).arg(storeWall.pct(0.99), 0, 'f', 1)
               .arg(rankingWall.pct(0.5), 0, 'f', 1).arg(rankingWall.pct(0.99), 0, 'f', 1)
        << Qt::endl;
    // The median wall time in µs divided by 500 is its percentage of the 50,000 µs tick; for
    // example, 1,500 µs gives 3.00 %.
    out << QStringLiteral("runs stored now: %1; share of the 50 ms tick budget (median acceptance, wall): %2 %")
               .arg(b.data.CsuszasT->recordCount()).arg(acceptWall.pct(0.5) / 500.0, 0, 'f', 2)
        << Qt::endl;
}

void latency()
{
    out << "== time register set -> run row committed (real 50 ms timer) ==" << Qt::endl;
    Bench b;
    if (!b.setUp(10000))
        return;
    QTimer timer;
    timer.setInterval(LaneCycle::IntervalMs);
    // Ticks come from a real QTimer through the event loop, as in the station, so latency includes
    // waiting for the next timeout.
    b.cycle.setTimer(&timer);
    QObject::connect(&timer, &QTimer::timeout, &b.cycle, &LaneCycle::Timer1Timer);
    timer.start();
    Stats ms;
    QElapsedTimer clock;
    clock.start();
    // participants.at(i) needs at least 60 participants, and setUp adds 200.
    for (int i = 0; i < 60; ++i) {
        const auto slide = i % 2 ? LaneCycle::Slide::Yellow : LaneCycle::Slide::Red;
        MemDataSet *m = slide == LaneCycle::Slide::Red ? b.data.Mem1T : b.data.Mem2T;
        m->edit();
        m->setValue(slide == LaneCycle::Slide::Red ? QStringLiteral("Csuszo1ID") : QStringLiteral("Csuszo2ID"), b.participants.at(i));
        b.watch.expect(slide == LaneCycle::Slide::Red ? 1 : 2);
        b.cycle.arm(slide);
        // The wait for arming polls every 1 ms and is capped at 2 s. After the cap the run is
        // started anyway, and a run that is not stored shows up as the failure below.
        QEventLoop wait;
        QTimer::singleShot(2000, &wait, &QEventLoop::quit);
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &wait, [&] {
            if (!b.cycle.NullaraVar(slide) && b.watch.ready())
                wait.quit();
        });
        poll.start(1);
        wait.exec();
        poll.stop();
        // Let the run happen at a moment unrelated to the tick.
        QEventLoop offset;
        // Precedence makes this (7*i) % 100, so i = 20 gives 140 % 100 = 40 ms. Offsets range from
        // 0 to 99 ms, so runs start at varied points within two 50 ms ticks.
        QTimer::singleShot(7 * i % 100, &offset, &QEventLoop::quit);
        offset.exec();
        qint64 t0 = 0, t1 = 0;
        QEventLoop stored;
        // t1 stays 0 unless runStored arrives within 2 s. In that case the time and answer
        // registers and both zero-wait flags are printed to show where the run stopped.
        auto c = QObject::connect(&b.cycle, &LaneCycle::runStored, &stored, [&] {
            t1 = clock.nsecsElapsed();
            stored.quit();
        });
        QTimer::singleShot(2000, &stored, &QEventLoop::quit);
        t0 = clock.nsecsElapsed();
        b.sim.run(slide == LaneCycle::Slide::Red ? 1 : 2, 900 + i);
        stored.exec();
        QObject::disconnect(c);
        if (t1 == 0)
            return (void)fail(QStringLiteral("run %1 not stored: T1 %2 T2 %3 V1 %4 V2 %5 zero-wait %6 %7")
                                  .arg(i).arg(b.mirror.input(RegisterMirror::Input::T1)).arg(b.mirror.input(RegisterMirror::Input::T2))
                                  .arg(b.mirror.answer(RegisterMirror::Output::Answer1)).arg(b.mirror.answer(RegisterMirror::Output::Answer2))
                                  .arg(b.cycle.NullaraVar(LaneCycle::Slide::Red)).arg(b.cycle.NullaraVar(LaneCycle::Slide::Yellow)));
        // The latency is measured from the moment the simulator is told to make the run to
        // runStored, in milliseconds.
        ms.values << (t1 - t0) / 1e6;
    }
    // The maximum divided by IntervalMs expresses the worst case in ticks; for example, 87 ms / 50
    // = 1.7.
    out << QStringLiteral("60 runs: mean %1 ms, median %2 ms, p90 %3 ms, max %4 ms (%5 ticks at most)")
               .arg(ms.mean(), 0, 'f', 1).arg(ms.pct(0.5), 0, 'f', 1).arg(ms.pct(0.9), 0, 'f', 1).arg(ms.pct(1.0), 0, 'f', 1)
               .arg(ms.pct(1.0) / LaneCycle::IntervalMs, 0, 'f', 1)
        << Qt::endl;
}

void raceDay()
{
    out << "== memory over an accelerated race day of 2,000 runs (main window and scoreboard) ==" << Qt::endl;
    QTemporaryDir dir;
    // Paths and XDG_CONFIG_HOME are redirected before the main window is built, so it reads the
    // settings file written below, which points it at the simulator's port.
    AppPaths::overrideForTests(dir.path());
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    PlcSim sim{100, 200};
    const quint16 port = freePort();
    if (!sim.listen(port))
        return (void)fail(sim.errorString());
    QFile ini(AppPaths::settingsFile());
    if (!ini.open(QIODevice::WriteOnly) || ini.write(QStringLiteral("[PLC]\nPORT=%1\n").arg(port).toUtf8()) <= 0)
        return (void)fail(QStringLiteral("settings file"));
    ini.close();

    // RSS is read before the windows are constructed, so the next print shows what start-up itself
    // costs.
    const long before = rssKb();
    TMainForm form;
    TTVForm scoreboard;
    form.attachScoreboard(&scoreboard);
    form.show();
    QElapsedTimer t;
    t.start();
    // Start-up is awaited for at most 10 s, and measurement continues even if it has not finished.
    while (!form.startupDone() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    form.Timer1->stop(); // the day is driven as fast as the PLC answers
    StationData *data = form.Data;
    DataSet *s = data->SettingsT;
    // The settings row is created if the table is empty and edited otherwise, since start-up may
    // already have made one.
    if (!(s->isEmpty() ? s->append() : s->edit()) || !s->setValue(QStringLiteral("Ip"), QStringLiteral("127.0.0.1"))
        || !s->setValue(QStringLiteral("InpAddr"), 100) || !s->setValue(QStringLiteral("OutAddr"), 200) || !s->post())
        return (void)fail(s->lastError());
    QList<int> ids;
    // Participants are added through the dataset, and the key each one got is read back after its
    // post for use in the arming.
    for (int i = 1; i <= 150; ++i) {
        DataSet *p = data->CsuszokT;
        if (!p->append() || !p->setValue(QStringLiteral("Rajtszám"), i)
            || !p->setValue(QStringLiteral("Név"), QStringLiteral("Versenyző %1").arg(i)) || !p->post())
            return (void)fail(p->lastError());
        ids << p->value(QStringLiteral("CsuszoID")).toInt();
    }
    ArmWatch watch(&sim, form.Plc);
    form.VersenyVanBtn->click();
    // One tick runs Timer1Timer and then waits up to 1 s for the PLC reply, as Bench::settle does,
    // but through the form's link.
    auto tick = [&] {
        form.Timer1Timer();
        QElapsedTimer w;
        w.start();
        while (form.PlcLink->waitingForReply() && w.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        QCoreApplication::processEvents();
    };
    for (int i = 0; i < 200 && form.Plc->State() != TraModBusTCPClient::SocketState::Connected; ++i) {
        tick();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    const long started = rssKb();
    out << QStringLiteral("RSS before the main window %1 KiB, after start-up %2 KiB").arg(before).arg(started) << Qt::endl;

    QElapsedTimer day;
    day.start();
    long at500 = 0;
    for (int i = 0; i < 2000; ++i) {
        const bool red = i % 2 == 0;
        MemDataSet *m = red ? data->Mem1T : data->Mem2T;
        m->edit();
        m->setValue(red ? QStringLiteral("Csuszo1ID") : QStringLiteral("Csuszo2ID"), ids.at(i % ids.size()));
        watch.expect(red ? 1 : 2);
        (red ? form.OkBtn1 : form.SpeedButton2)->click();
        const LaneCycle::Slide slide = red ? LaneCycle::Slide::Red : LaneCycle::Slide::Yellow;
        for (int k = 0; k < 50 && (form.Cycle->NullaraVar(slide) || !watch.ready()); ++k)
            tick();
        // Times are 400 + (i*53) % 2400 hundredths, so 4.00 to 27.99 s, with varied values across
        // the day.
        sim.run(red ? 1 : 2, 400 + (i * 53) % 2400);
        QSpinBox *answer = red ? form.Answer1 : form.Answer2;
        // The loop ticks while the slide's answer box still reads 2, one more tick sends the
        // write, and the run counts as accepted only if the box then reads 1.
        for (int k = 0; k < 50 && answer->value() == 2; ++k)
            tick();
        tick(); // the write that tells the PLC
        if (answer->value() != 1)
            return (void)fail(QStringLiteral("run %1 not accepted").arg(i));
        // RSS is sampled every 500 runs. The value after the first 500 is the baseline for growth,
        // leaving out what the first runs allocate.
        if ((i + 1) % 500 == 0) {
            const long rss = rssKb();
            if (i + 1 == 500)
                at500 = rss;
            out << QStringLiteral("after %1 runs: RSS %2 KiB (%3 KiB since start-up), %4 s")
                       .arg(i + 1).arg(rss).arg(rss - started).arg(day.elapsed() / 1000.0, 0, 'f', 1)
                << Qt::endl;
        }
    }
    const long end = rssKb();
    // The growth over the last 1,500 runs is shown in bytes per run; for example, 300 KiB gives
    // 300 * 1024 / 1500 = 205 bytes.
    out << QStringLiteral("runs in the table %1, memo lines %2; growth from 500 to 2,000 runs: %3 KiB (%4 bytes per run)")
               .arg(data->CsuszasT->recordCount()).arg(form.Memo->blockCount()).arg(end - at500)
               .arg((end - at500) * 1024.0 / 1500, 0, 'f', 0)
        << Qt::endl;
    form.close();
}

void locked()
{
    out << "== ticks while another connection holds the write lock (10,000 runs stored) ==" << Qt::endl;
    Bench b;
    if (!b.setUp(10000))
        return;
    // A second engine opens the same database, and BEGIN EXCLUSIVE holds the write lock until the
    // COMMIT further down.
    Engine other;
    other.setConnectionString(b.data.Connection->connectionString());
    QString error;
    if (!other.open(&error) || !other.execute(QStringLiteral("BEGIN EXCLUSIVE"), &error))
        return (void)fail(error);

    // What a plain post does against the lock, with the engine's usual wait.
    {
        QElapsedTimer w;
        w.start();
        DataSet *runs = b.data.CsuszasT;
        const bool posted = runs->append() && runs->setValue(QStringLiteral("Lejtra"), Texts::SlideRed) && runs->post();
        // cancel takes the dataset out of the append before the measured runs, whatever the post
        // returned.
        runs->cancel();
        out << QStringLiteral("a plain post against the lock: %1 after %2 ms (the engine's usual busy timeout)")
                   .arg(posted ? QStringLiteral("stored") : QStringLiteral("refused")).arg(w.elapsed())
            << Qt::endl;
    }

    Stats acceptWall, otherWall;
    // held() lists runs the database refused, so a tick after which it has grown is the one that
    // took a run.
    RunRecorder *recorder = b.cycle.recorder();
    const int runs = 40;
    for (int i = 0; i < runs; ++i) {
        if (!b.runUntilSeen(i, 700 + i, &otherWall))
            return (void)fail(QStringLiteral("arming"));
        const qsizetype before = recorder->held().size();
        // Ticks while a time is awaited go to otherWall through runUntilSeen, and the taking tick
        // goes to one list or the other by held()'s growth.
        const double wall = b.measuredTick().second; // this tick takes the time: the database refuses it
        (recorder->held().size() > before ? acceptWall : otherWall).values << wall;
        b.settle();
    }
    // Stats values are in µs, and dividing by 1000 prints milliseconds.
    out << QStringLiteral("held runs: %1 of %2; the tick that takes a run: median %3 ms, longest %4 ms; "
                          "other ticks: median %5 ms, longest %6 ms")
               .arg(recorder->held().size()).arg(runs)
               .arg(acceptWall.pct(0.5) / 1000, 0, 'f', 1).arg(acceptWall.pct(1.0) / 1000, 0, 'f', 1)
               .arg(otherWall.pct(0.5) / 1000, 0, 'f', 2).arg(otherWall.pct(1.0) / 1000, 0, 'f', 2)
        << Qt::endl;

    // A retry is one more short wait on the user-interface thread, every RetryIntervalMs.
    Stats retryWall;
    // Twenty retries are called directly while the lock is still held, each timed in milliseconds.
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer w;
        w.start();
        recorder->retry();
        retryWall.values << w.nsecsElapsed() / 1e6;
    }
    out << QStringLiteral("a retry while still locked: median %1 ms, longest %2 ms (one every %3 ms)")
               .arg(retryWall.pct(0.5), 0, 'f', 1).arg(retryWall.pct(1.0), 0, 'f', 1).arg(RunRecorder::RetryIntervalMs)
        << Qt::endl;

    // After COMMIT only the event loop runs, so the held runs can be stored only by the recorder's
    // own retries. The wait is capped at 10 s.
    QElapsedTimer released;
    if (!other.execute(QStringLiteral("COMMIT"), &error))
        return (void)fail(error);
    released.start();
    while (!recorder->held().isEmpty() && released.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    out << QStringLiteral("lock released: %1 held runs stored %2 ms later (the next retry), runs in the table %3")
               .arg(runs).arg(released.elapsed()).arg(b.data.CsuszasT->recordCount())
        << Qt::endl;
}

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform lets QApplication and the windows run without a display, and a
    // platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // An optional first argument picks one section: tick, latency, day or locked. No argument runs
    // all four, and any other word runs none.
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (only.isEmpty() || only == QLatin1String("tick"))
        tickCost();
    if (only.isEmpty() || only == QLatin1String("latency"))
        latency();
    if (only.isEmpty() || only == QLatin1String("day"))
        raceDay();
    if (only.isEmpty() || only == QLatin1String("locked"))
        locked();
    return 0;
}
