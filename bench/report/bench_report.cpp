// Times the results lists of a race day: a fresh encrypted database with P participants and R runs
// spread over both slides, then reading it once (the rankings and runs as they stand), and each list
// to PDF and to CSV. Prints the median of the repetitions, the pages and the bytes.
//
//   bench_report [participants=500] [runs=10000] [repetitions=5]

#include "CsvExport.h"
#include "ListDocument.h"
#include "RaceTime.h"
#include "ResultsBuilder.h"
#include "ResultsModel.h"
#include "SampleRace.h"
#include "StationData.h"
#include "StationFont.h"
#include "Texts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Returns false so callers can write return fail(...). In main, fail(...) ? 0 : 1 therefore always
// gives 1.
bool fail(const QString &what, const QString &error)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(what), qPrintable(error));
    return false;
}

// The race in one transaction, as bench_archive enters it; names with accents, some long.
bool fill(StationData &data, int participants, int runs)
{
    const QStringList first{QStringLiteral("Kiss"), QStringLiteral("Nagy"), QStringLiteral("Szőke"), QStringLiteral("Tóth"),
                            QStringLiteral("Őri"), QStringLiteral("Kelemenné Szentgyörgyvölgyi")};
    const QStringList last{QStringLiteral("Éva"), QStringLiteral("Ödön"), QStringLiteral("Ágnes"), QStringLiteral("Űrsula"),
                           QStringLiteral("Hajnalka Boglárka Erzsébet"), QStringLiteral("Bence")};
    QString error;
    if (!data.Connection->begin(&error))
        return fail(QStringLiteral("begin"), error);
    for (int i = 1; i <= participants; ++i) {
        DataSet *t = data.CsuszokT;
        // Names repeat every 36 participants. For example, i = 7 gives first.at(1) and last.at(7 /
        // 6 % 6 = 1), so "Nagy Ödön".
        const QString name = first.at(i % first.size()) + QLatin1Char(' ') + last.at(i / first.size() % last.size());
        if (!t->append() || !t->setValue(QStringLiteral("Rajtszám"), i) || !t->setValue(QStringLiteral("Név"), name)
            || !t->post())
            return fail(QStringLiteral("participant"), t->lastError());
    }
    // The fixed seed gives every invocation the same run times, owners and slides for the same
    // arguments.
    QRandomGenerator random(7);
    const QDateTime start(QDate(2026, 6, 1), QTime(8, 0));
    for (int r = 0; r < runs; ++r) {
        DataSet *t = data.CsuszasT;
        // Runs are 3 s apart. Times run from 800 to 6799 hundredths, since bounded(6000) yields 0
        // to 5999, and owners from 1 to participants.
        if (!t->append() || !t->setValue(QStringLiteral("Időpont"), start.addSecs(r * 3))
            || !t->setValue(QStringLiteral("Idő"), RaceTime::fromHundredths(800 + int(random.bounded(6000))))
            || !t->setValue(QStringLiteral("CsuszoID"), 1 + int(random.bounded(participants)))
            || !t->setValue(QStringLiteral("Lejtra"), random.bounded(2) ? Texts::SlideRed : Texts::SlideYellow) || !t->post())
            return fail(QStringLiteral("run"), t->lastError());
    }
    if (!data.Connection->commit(&error))
        return fail(QStringLiteral("commit"), error);
    // Both rankings are read again after the commit so the builder sees them as they stand.
    return data.Rangsor1T->requery() && data.Rangsor2T->requery();
}

// Takes the list by value and sorts that copy. For an even count it picks the upper middle: with
// four values, index 2, the third smallest.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// Milliseconds of `work`, the median of `repetitions`.
double timed(int repetitions, const std::function<void()> &work)
{
    QList<double> ms;
    for (int i = 0; i < repetitions; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        ms << timer.nsecsElapsed() / 1e6;
    }
    return median(ms);
}

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform is used unless the caller chose one, so QApplication starts without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int participants = argc > 1 ? QByteArray(argv[1]).toInt() : 500;
    const int runs = argc > 2 ? QByteArray(argv[2]).toInt() : 10000;
    // Non-numeric arguments give 0 through toInt, and repetitions is raised to at least 1.
    const int repetitions = std::max(1, argc > 3 ? QByteArray(argv[3]).toInt() : 5);
    if (!StationFont::install())
        std::printf("Tahoma is not available; a similar font stands in\n");

    QTemporaryDir dir;
    if (!dir.isValid())
        return fail(QStringLiteral("temporary folder"), dir.errorString()) ? 0 : 1;
    StationData data;
    data.errorLog.setShower([](const QString &text) { std::fprintf(stderr, "log: %s\n", qPrintable(text)); });
    if (const QString error = SampleRace::openNewDatabase(&data, dir.path()); !error.isEmpty())
        return fail(QStringLiteral("new database"), error) ? 0 : 1;
    if (!fill(data, participants, runs))
        return 1;

    std::printf("results lists: %d participants, %d runs, median of %d\n", participants, runs, repetitions);
    ResultsBuilder builder;
    // Only the last repetition's builder is kept, and it feeds every list below.
    const double readMs = timed(repetitions, [&] { builder = ResultsBuilder::live(data, QDate(2026, 6, 1)); });
    std::printf("  reading the race (rankings, runs, counts)   %8.1f ms\n", readMs);

    for (const ResultsBuilder::Kind kind : {ResultsBuilder::Kind::Both, ResultsBuilder::Kind::Runs}) {
        const auto model = builder.build(kind);
        QByteArray pdf, csv;
        const double pdfMs = timed(repetitions, [&] { pdf = ListDocument(*model).toPdf(); });
        const double csvMs = timed(repetitions, [&] { csv = CsvExport::toCsv(*model); });
        // Counting "/Type /Page" only when a line break follows leaves out "/Type /Pages"
        // page-tree entries.
        const int pages = int(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r"));
        // The KiB figures are rounded down by integer division.
        std::printf("  %-28s %5d rows  PDF %8.1f ms (%d pages, %lld KiB)  CSV %6.1f ms (%lld KiB)\n",
                    qPrintable(model->title()), model->rowCount(), pdfMs, pages, qint64(pdf.size() / 1024), csvMs,
                    qint64(csv.size() / 1024));
    }
    return 0;
}
