// Times archiving a race: a fresh encrypted database per repetition with P participants and R runs
// spread over both slides, then Archiver::archive (race row, both rankings with places, emptying the
// working tables, all in one transaction, then the re-queries). Prints the figures.
//
//   bench_archive [participants=500] [runs=10000] [repetitions=5]

#include "Archiver.h"
#include "RaceTime.h"
#include "SampleRace.h"
#include "StationData.h"
#include "Texts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

bool fail(const QString &what, const QString &error)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(what), qPrintable(error));
    return false;
}

// One race in a new database; returns the archive time in milliseconds through *ms.
bool runOnce(int participants, int runs, quint32 seed, double *setupMs, double *archiveMs, int *resultRows)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return fail(QStringLiteral("temporary folder"), dir.errorString());
    StationData data;
    data.errorLog.setShower([](const QString &text) { std::fprintf(stderr, "log: %s\n", qPrintable(text)); });
    QString error = SampleRace::openNewDatabase(&data, dir.path());
    if (!error.isEmpty())
        return fail(QStringLiteral("new database"), error);

    QElapsedTimer timer;
    timer.start();
    // The race itself is entered in one transaction: row by row with a full sync each would measure
    // the disk, not archiving.
    if (!data.Connection->begin(&error))
        return fail(QStringLiteral("begin"), error);
    error = SampleRace::addParticipants(&data, participants);
    if (!error.isEmpty())
        return fail(QStringLiteral("participant"), error);
    QRandomGenerator random(seed);
    const QDateTime start(QDate(2026, 6, 1), QTime(9, 0));
    for (int r = 0; r < runs; ++r) {
        DataSet *t = data.CsuszasT;
        if (!t->append() || !t->setValue(QStringLiteral("Időpont"), start.addSecs(r * 20))
            || !t->setValue(QStringLiteral("Idő"), RaceTime::fromHundredths(800 + int(random.bounded(2200))))
            || !t->setValue(QStringLiteral("CsuszoID"), 1 + int(random.bounded(participants)))
            || !t->setValue(QStringLiteral("Lejtra"), random.bounded(2) ? Texts::SlideRed : Texts::SlideYellow)
            || !t->post())
            return fail(QStringLiteral("run"), t->lastError());
    }
    if (!data.Connection->commit(&error))
        return fail(QStringLiteral("commit"), error);
    *setupMs = timer.nsecsElapsed() / 1e6;

    Archiver archiver(&data, nullptr);
    timer.restart();
    if (!archiver.archive(QStringLiteral("Benchmark"), QStringLiteral("mérés"), &error))
        return fail(QStringLiteral("archive"), error);
    *archiveMs = timer.nsecsElapsed() / 1e6;

    Engine::Result result;
    if (!data.Connection->query(QStringLiteral("SELECT COUNT(*) FROM Indulók"), {}, &result, &error))
        return fail(QStringLiteral("count"), error);
    *resultRows = result.rows.value(0).value(0).toInt();
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int participants = args.value(1, QStringLiteral("500")).toInt();
    const int runs = args.value(2, QStringLiteral("10000")).toInt();
    const int repetitions = std::max(1, args.value(3, QStringLiteral("5")).toInt());

    std::printf("archiving a race of %d participants and %d runs, %d repetitions\n", participants, runs, repetitions);
    QList<double> times;
    for (int i = 0; i < repetitions; ++i) {
        double setupMs = 0, archiveMs = 0;
        int rows = 0;
        if (!runOnce(participants, runs, 20260601 + quint32(i), &setupMs, &archiveMs, &rows))
            return 1;
        times << archiveMs;
        std::printf("  run %d: entering the race %.1f ms, archiving %.1f ms, %d result rows\n", i + 1, setupMs,
                    archiveMs, rows);
    }
    std::sort(times.begin(), times.end());
    std::printf("archive time: min %.1f ms, median %.1f ms, max %.1f ms\n", times.first(), times.at(times.size() / 2),
                times.last());
    return 0;
}
