#pragma once

#include <QList>
#include <QString>

class StationData;

// A small race for pictures and benchmarks: participants, runs on both slides, a current runner on
// each slide, one archived race and the PLC settings row. The data sets must be open.
namespace SampleRace {

// The station without windows on a new encrypted database, Lejtra.mdb in `folder` (the station's own
// files go there too): every table, both rankings and the two current-runner records (one posted row
// each) open. Returns an empty text, or what failed.
QString openNewDatabase(StationData *data, const QString &folder);

// `count` participants numbered from 1, named "Versenyző <number>"; their ids are added to *ids when
// given. Returns an empty text, or what failed.
QString addParticipants(StationData *data, int count, QList<int> *ids = nullptr);

// `runs` runs spread over the participants and both slides.
bool fill(StationData *data, int participants, int runs);

} // namespace SampleRace
