// Times the data store on a race-sized database: 500 participants and 10,000 runs.
// Prints, in milliseconds: opening the five tables (provisioning included), re-querying a ranking,
// and posting one run. Run by hand: ./store_bench

#include "AppPaths.h"
#include "RaceTime.h"
#include "SampleRace.h"
#include "StationData.h"
#include "Texts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <ctime>
#include <cstdio>

namespace {

// CPU time of this thread: on a machine shared with builds the wall clock also counts waiting.
double cpuMs()
{
    // CLOCK_THREAD_CPUTIME_ID counts only CPU used by the calling thread. The result is in
    // milliseconds: seconds times 1,000 plus nanoseconds divided by 1e6, so 2 s and 500,000 ns
    // give 2000.5 ms.
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// The list is taken by value, so sorting does not reorder the caller's samples. It returns the
// element at index size/2, which is the exact middle for an odd count such as 21 (index 10) and
// the upper of the two middle values for an even count. An empty list gives 0.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// All rows are inserted inside one begin/commit pair, so the 10,500 rows reach the file in a
// single commit. The function stops at the first statement that fails and returns false, with the
// engine's message in *error.
bool fill(Engine &engine, int participants, int runs, QString *error)
{
    if (!engine.begin(error))
        return false;
    // Participants are numbered from 1 to participants, and the same number is used as the start
    // number and in the name.
    for (int i = 1; i <= participants; ++i) {
        if (!engine.execute(QStringLiteral("INSERT INTO Csúszók (Rajtszám, Név) VALUES (?, ?)"), error,
                            {i, QStringLiteral("Résztvevő %1").arg(i)}))
            return false;
    }
    // The fixed seed 42 gives the same times and participants on every execution, so timings from
    // different executions compare the same data.
    QRandomGenerator random(42);
    // Runs start a day back and are 4 s apart, so 10,000 runs span 40,000 s (about 11 hours) and
    // all lie in the past.
    const QDateTime start = QDateTime::currentDateTime().addDays(-1);
    for (int r = 0; r < runs; ++r) {
        // Times are 800 plus bounded(2000) hundredths, so 8.00 to 27.99 s. The participant is 1 to
        // participants. Odd r goes to yellow and even r to red, so 5,000 runs go to each slide.
        if (!engine.execute(QStringLiteral("INSERT INTO Csúszás (Időpont, Idő, CsuszoID, Lejtra) VALUES (?, ?, ?, ?)"),
                            error,
                            {start.addMSecs(qint64(r) * 4000), RaceTime::fromHundredths(800 + random.bounded(2000)),
                             1 + random.bounded(participants), r % 2 ? Texts::SlideYellow : Texts::SlideRed}))
            return false;
    }
    return engine.commit(error);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    AppPaths::overrideForTests(dir.path());
    const QString path = dir.filePath(QStringLiteral("Lejtra.mdb"));
    QString error;

    {
        // Create the tables and the rows once, outside the timed part.
        StationData setup;
        // Setup errors go to stderr so a failed provisioning is visible when the bench is run by
        // hand.
        setup.errorLog.setShower([](const QString &text) { std::fprintf(stderr, "%s\n", qPrintable(text)); });
        error = SampleRace::openNewDatabase(&setup, dir.path());
        if (!error.isEmpty())
            return std::fprintf(stderr, "%s\n", qPrintable(error)), 1;
        if (!fill(*setup.Connection, 500, 10000, &error))
            return std::fprintf(stderr, "%s\n", qPrintable(error)), 1;
    }

    StationData data;
    data.errorLog.setShower([](const QString &text) { std::fprintf(stderr, "%s\n", qPrintable(text)); });
    // Only the connection string is set here, so that opening the connection is timed on its own
    // just below.
    data.Connection->setConnectionString(Texts::connectionString(path));
    QElapsedTimer timer;
    timer.start();
    if (!data.Connection->open(&error))
        return std::fprintf(stderr, "%s\n", qPrintable(error)), 1;
    // nsecsElapsed divided by 1e6 gives milliseconds with a fractional part, finer than elapsed().
    const double openConnection = timer.nsecsElapsed() / 1e6;
    timer.restart();
    // A table counts as opened only if OpenTable succeeds and the table is active. On failure the
    // table's name is printed with the error.
    for (TableDataSet *t : data.tables()) {
        if (!data.OpenTable(t, &error) || !t->isActive())
            return std::fprintf(stderr, "%s: %s\n", qPrintable(t->name()), qPrintable(error)), 1;
    }
    const double openTables = timer.nsecsElapsed() / 1e6;
    timer.restart();
    if (!data.Rangsor1T->open() || !data.Rangsor2T->open())
        return std::fprintf(stderr, "%s\n", qPrintable(data.Rangsor1T->lastError())), 1;
    const double openRankings = timer.nsecsElapsed() / 1e6;

    QList<double> requery;
    QList<double> post;
    QList<double> requeryCpu;
    QList<double> postCpu;
    // 21 rounds is an odd count, so median() returns one real sample, the 11th of the sorted
    // values.
    for (int i = 0; i < 21; ++i) {
        timer.restart();
        double cpu = cpuMs();
        DataSet *runs = data.CsuszasT;
        // Each round appends a red run for participant 1+i with times of 10.00 to 10.20 s, so
        // every post changes the red ranking that is re-queried right after.
        if (!runs->append() || !runs->setValue(QStringLiteral("Időpont"), QDateTime::currentDateTime())
            || !runs->setValue(QStringLiteral("Idő"), RaceTime::fromHundredths(1000 + i))
            || !runs->setValue(QStringLiteral("CsuszoID"), 1 + i) || !runs->setValue(QStringLiteral("Lejtra"), Texts::SlideRed)
            || !runs->post())
            return std::fprintf(stderr, "%s\n", qPrintable(runs->lastError())), 1;
        post << timer.nsecsElapsed() / 1e6;
        postCpu << cpuMs() - cpu;
        timer.restart();
        cpu = cpuMs();
        // The re-query runs after the post, so its time includes the row just stored.
        if (!data.Rangsor1T->requery())
            return std::fprintf(stderr, "%s\n", qPrintable(data.Rangsor1T->lastError())), 1;
        requery << timer.nsecsElapsed() / 1e6;
        requeryCpu << cpuMs() - cpu;
    }

    std::printf("store benchmark: 500 participants, 10000 runs (SQLCipher, WAL, synchronous=FULL)\n");
    std::printf("  open connection (key check)        %8.2f ms\n", openConnection);
    std::printf("  open the five tables (provisioned) %8.2f ms\n", openTables);
    std::printf("  open both rankings                 %8.2f ms\n", openRankings);
    // Both lists hold 21 values once the loop has finished, so max_element points at an element.
    std::printf("  re-query a ranking  median %8.2f ms  max %8.2f ms  cpu median %6.2f ms  (%d times; aim < 5 ms)\n",
                median(requery), *std::max_element(requery.begin(), requery.end()), median(requeryCpu),
                int(requery.size()));
    std::printf("  post one run        median %8.2f ms  max %8.2f ms  cpu median %6.2f ms  (%d times; aim < 20 ms)\n",
                median(post), *std::max_element(post.begin(), post.end()), median(postCpu), int(post.size()));
    // The run count printed here includes the 21 runs posted in the loop above, on top of the
    // 10,000 from the fill.
    std::printf("  rows: %d participants, %d runs, %d in the red ranking\n", data.CsuszokT->recordCount(),
                data.CsuszasT->recordCount(), data.Rangsor1T->recordCount());
    return 0;
}
