// bench_corrections: what one correction costs with a full race day stored (500 participants, 10,000
// runs): the transaction (the run changed and its correction written, committed with a full sync),
// then the runs, both rankings and the corrections read again so that every grid and the scoreboard
// show it. Reassigning, voiding and restoring, 20 of each; prints the figures.

#include "Corrections.h"
#include "SampleRace.h"
#include "StationData.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

namespace {

QTextStream out(stdout);

bool fail(const QString &what)
{
    out << "FAILED: " << what << Qt::endl;
    return false;
}

struct Figures
{
    QList<double> total;
    QList<double> reread; // the re-reading a correction does after its commit, timed on its own
    QString line() const
    {
        auto median = [](QList<double> v) {
            std::sort(v.begin(), v.end());
            return v.isEmpty() ? 0 : v.at(v.size() / 2);
        };
        auto max = [](const QList<double> &v) { return v.isEmpty() ? 0 : *std::max_element(v.begin(), v.end()); };
        return QStringLiteral("median %1 ms, max %2 ms (the runs, both rankings and the corrections read again on "
                              "their own: median %3 ms)")
            .arg(median(total), 0, 'f', 1).arg(max(total), 0, 'f', 1).arg(median(reread), 0, 'f', 1);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    StationData data;
    data.errorLog.setShower([](const QString &m) { out << "log: " << m << Qt::endl; });
    QString error = SampleRace::openNewDatabase(&data, dir.path());
    if (!error.isEmpty())
        return fail(error) ? 0 : 1;
    if (!SampleRace::fill(&data, 500, 10000))
        return fail(QStringLiteral("sample race")) ? 0 : 1;

    Corrections corrections(&data);
    const auto measure = [&](Figures &f, const std::function<bool()> &correction) {
        QElapsedTimer t;
        t.start();
        if (!correction())
            return fail(error);
        f.total << t.nsecsElapsed() / 1e6;
        // What the correction read again after its commit, once more on its own.
        t.start();
        for (DataSet *set : {static_cast<DataSet *>(data.CsuszasT), static_cast<DataSet *>(data.Rangsor1T),
                             static_cast<DataSet *>(data.Rangsor2T), static_cast<DataSet *>(data.JavitasokT)})
            set->requery();
        f.reread << t.nsecsElapsed() / 1e6;
        return true;
    };

    out << "== one correction with 500 participants and 10,000 runs stored ==" << Qt::endl;
    Figures reassign, voided, restored;
    for (int i = 0; i < 20; ++i) {
        const qint64 run = 1 + i * 487; // runs spread over the day
        Engine::Result owner;
        if (!data.Connection->query(QStringLiteral("SELECT CsuszoID FROM Csúszás WHERE CsuszasID = ?"), {run}, &owner, &error))
            return fail(error) ? 0 : 1;
        const int other = owner.rows.value(0).value(0).toInt() % 500 + 1; // the next participant
        if (!measure(reassign, [&] { return corrections.reassign(run, other, QStringLiteral("mérés"), &error); }))
            return 1;
        if (!measure(voided, [&] { return corrections.voidRun(run, QString(), &error); }))
            return 1;
        Engine::Result last;
        if (!data.Connection->query(QStringLiteral("SELECT MAX(JavitasID) FROM Javítások"), {}, &last, &error))
            return fail(error) ? 0 : 1;
        const int voidRow = last.rows.value(0).value(0).toInt();
        if (!measure(restored, [&] { return corrections.restore(voidRow, QString(), &error); }))
            return 1;
    }
    out << "give a run to another participant: " << reassign.line() << Qt::endl;
    out << "void a run:                         " << voided.line() << Qt::endl;
    out << "restore it:                         " << restored.line() << Qt::endl;
    out << QStringLiteral("runs %1, red ranking %2 rows, yellow %3, corrections %4")
               .arg(data.CsuszasT->recordCount()).arg(data.Rangsor1T->recordCount()).arg(data.Rangsor2T->recordCount())
               .arg(data.JavitasokT->recordCount())
        << Qt::endl;
    return 0;
}
