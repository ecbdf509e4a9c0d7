// Start-up to a shown main window with a race day's worth of stored runs: builds the main window,
// shows it and waits until its start-up sequence has opened the database, provisioned every table,
// loaded the runs and the two rankings. Prints each round and the best and median times.
//
//   bench_startup [runs] [rounds]      (defaults: 10000 runs, 5 rounds)

#include "AppPaths.h"
#include "MainFrm.h"
#include "SampleRace.h"
#include "ScriptedDialogs.h"
#include "StationFont.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const int runs = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    const int rounds = argc > 2 ? qMax(1, QString::fromLocal8Bit(argv[2]).toInt()) : 5;

    StationFont::install();
    QTemporaryDir station;
    if (!station.isValid()) {
        out << "cannot create a temporary folder\n";
        return 1;
    }
    AppPaths::overrideForTests(station.path());
    // The main window's placement file goes to the temporary folder too, not the user's.
    qputenv("XDG_CONFIG_HOME", station.filePath(QStringLiteral("config")).toUtf8());
    ScriptedDialogs dialogs;

    {
        TMainForm seed;
        seed.FormActivate();
        if (!SampleRace::fill(seed.Data, 100, runs)) {
            out << "cannot store the sample race\n";
            return 1;
        }
    }

    QList<qint64> times;
    for (int round = 1; round <= rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        TMainForm form;
        form.show();
        while (!form.startupDone())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::processEvents(); // the first paint of the window
        const qint64 ms = clock.elapsed();
        times.append(ms);
        out << "round " << round << ": " << ms << " ms, " << form.Data->CsuszasT->recordCount() << " runs, "
            << form.Data->Rangsor1T->recordCount() + form.Data->Rangsor2T->recordCount() << " ranking rows\n";
        form.close();
    }
    std::sort(times.begin(), times.end());
    out << "start-up to a shown main window with " << runs << " runs: best " << times.first() << " ms, median "
        << times.at(times.size() / 2) << " ms (limit 1000 ms)\n";
    if (!dialogs.texts().isEmpty())
        out << "start-up reported: " << dialogs.texts().join(QStringLiteral(" | ")) << '\n';
    return 0;
}
