/*
 * Builds a small sample race in the station's data sets for benchmarks and pictures.
 * openNewDatabase points the station's files at a folder, creates and opens the database there,
 * and opens every table, both rankings and the two current-runner records. addParticipants and
 * fill then append to the open data sets. fill stores participants, inserts the runs in one
 * transaction through SQL, requeries the data sets that show them, sets a current runner per
 * slide, archives one race with six results and adds a settings row if there is none. Each step
 * runs only while the earlier ones succeeded.
 */
#include "SampleRace.h"

#include "AppPaths.h"
#include "Clock.h"
#include "RaceTime.h"
#include "StationData.h"
#include "Texts.h"

#include <QDir>
#include <QStringList>

namespace SampleRace {

QString openNewDatabase(StationData *data, const QString &folder)
{
    // Done before the connection string is built, so the station's own files also land in
    // `folder`.
    AppPaths::overrideForTests(folder);
    data->Connection->setConnectionString(Texts::connectionString(QDir(folder).filePath(QStringLiteral("Lejtra.mdb"))));
    QString error;
    // The short-circuit skips open() when creation failed; either call leaves its reason in
    // `error`.
    if (!data->Connection->createDatabase(&error) || !data->Connection->open(&error))
        return error;
    // Provisioning logs its own failures and goes on: a table left closed is a failure here.
    for (TableDataSet *table : data->tables())
        if (!data->OpenTable(table, &error) || !table->isActive())
            return table->name() + QStringLiteral(": ") + (error.isEmpty() ? table->lastError() : error);
    for (DataSet *ranking : {data->Rangsor1T, data->Rangsor2T})
        if (!ranking->open())
            return ranking->name() + QStringLiteral(": ") + ranking->lastError();
    // Each record gets one posted row here, because fill later calls edit() on it and needs an
    // existing row.
    for (MemDataSet *record : {data->Mem1T, data->Mem2T})
        if (!record->open() || !record->append() || !record->post())
            return record->name() + QStringLiteral(": ") + record->lastError();
    return QString();
}

QString addParticipants(StationData *data, int count, QList<int> *ids)
{
    DataSet *p = data->CsuszokT;
    for (int i = 1; i <= count; ++i) {
        // Stops at the first failure; the participants posted before it stay stored.
        if (!p->append() || !p->setValue(QStringLiteral("Rajtszám"), i)
            || !p->setValue(QStringLiteral("Név"), QStringLiteral("Versenyző %1").arg(i)) || !p->post())
            return p->lastError();
        if (ids)
            ids->append(p->value(QStringLiteral("CsuszoID")).toInt());
    }
    return QString();
}

bool fill(StationData *d, int participants, int runs)
{
    const QStringList names{QStringLiteral("Kiss Anna"),    QStringLiteral("Nagy Péter"),  QStringLiteral("Szabó Zsófia"),
                            QStringLiteral("Tóth Bence"),   QStringLiteral("Horváth Lili"), QStringLiteral("Varga Máté"),
                            QStringLiteral("Kovács Emma"),  QStringLiteral("Molnár Dávid"), QStringLiteral("Farkas Luca"),
                            QStringLiteral("Balogh Ádám")};
    bool ok = true;
    QList<qint64> ids;
    // Names repeat every ten participants, so participant 12 (i = 11) gets names.at(1).
    for (int i = 0; i < participants; ++i) {
        ok = ok && d->CsuszokT->append() && d->CsuszokT->setValue(QStringLiteral("Rajtszám"), i + 1)
             && d->CsuszokT->setValue(QStringLiteral("Név"), names.at(i % names.size())) && d->CsuszokT->post();
        ids.append(d->CsuszokT->value(QStringLiteral("CsuszoID")).toLongLong());
    }
    // With no ids, the `% ids.size()` below would divide by zero, so zero participants counts as
    // failure.
    if (!ok || ids.isEmpty())
        return false;

    QString error;
    ok = d->Connection->begin(&error);
    // Run i is stamped start + i seconds, so with 40 runs the first is 40 s and the last 1 s
    // before now.
    const QDateTime start = Clock::now().addSecs(-runs);
    for (int i = 0; ok && i < runs; ++i) {
        const bool red = i % 2 == 0;
        // Times run from 1150 to 1749 hundredths; for i = 3, (3 * 37) % 600 = 111 gives 1261.
        const int hundredths = 1150 + (i * 37) % 600;
        // Consecutive pairs go to one participant, red then yellow; with 10 participants and 40
        // runs, each gets two red and two yellow runs.
        ok = d->Connection->execute(
            QStringLiteral("INSERT INTO [Csúszás] ([Időpont], [Idő], [CsuszoID], [Lejtra]) VALUES (?, ?, ?, ?)"), &error,
            {start.addSecs(i), RaceTime::fromHundredths(hundredths), ids.at((i / 2) % ids.size()),
             red ? Texts::SlideRed : Texts::SlideYellow});
    }
    ok = ok && d->Connection->commit(&error);
    // The runs went in through SQL, so the run table and the rankings are requeried to see them.
    ok = ok && d->CsuszasT->requery() && d->Rangsor1T->requery() && d->Rangsor2T->requery();

    // Mem1T gets the first participant with 1234 hundredths, Mem2T the second with 1345; the
    // modulo keeps a single participant in range.
    const struct
    {
        MemDataSet *record;
        QString id;
        QString time;
        int participant;
    } runners[] = {{d->Mem1T, QStringLiteral("Csuszo1ID"), QStringLiteral("Ido1"), 0},
                   {d->Mem2T, QStringLiteral("Csuszo2ID"), QStringLiteral("Ido2"), 1}};
    for (const auto &r : runners) {
        ok = ok && r.record->edit() && r.record->setValue(r.id, ids.at(r.participant % ids.size()))
             && r.record->setValue(r.time, RaceTime::fromHundredths(1234 + r.participant * 111)) && r.record->post();
    }

    ok = ok && d->VersenyT->append() && d->VersenyT->setValue(QStringLiteral("Verseny"), QStringLiteral("Tavaszi kupa"))
         && d->VersenyT->setValue(QStringLiteral("Időpont"), Clock::now()) && d->VersenyT->post();
    // The archived race's results, as archiving leaves them.
    const QVariant race = d->VersenyT->value(QStringLiteral("VersenyID"));
    // Places 1 to 6 take the first six names and 1157 to 1442 hundredths; odd places are on the
    // red slide.
    for (int place = 1; ok && place <= 6; ++place) {
        ok = d->Connection->execute(
            QStringLiteral("INSERT INTO [Indulók] ([VersenyID], [Helyezés], [Név], [Idő], [Rajtszám], [Lejtra]) "
                           "VALUES (?, ?, ?, ?, ?, ?)"),
            &error,
            {race, place, names.at(place - 1), RaceTime::fromHundredths(1100 + place * 57), QString::number(place),
             place % 2 ? Texts::SlideRed : Texts::SlideYellow});
    }
    if (ok) {
        // Limits the archive view to the race just stored.
        d->IndulokT->setFilter(QStringLiteral("VersenyID=") + race.toString());
        ok = d->IndulokT->requery();
    }
    // An existing settings row is kept as it is rather than given a second one.
    if (d->SettingsT->isEmpty()) {
        ok = ok && d->SettingsT->append() && d->SettingsT->setValue(QStringLiteral("Ip"), QStringLiteral("192.168.0.10"))
             && d->SettingsT->setValue(QStringLiteral("InpAddr"), 100)
             && d->SettingsT->setValue(QStringLiteral("OutAddr"), 200) && d->SettingsT->post();
    }
    return ok;
}

} // namespace SampleRace
