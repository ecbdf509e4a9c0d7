#pragma once

#include "ResultsModel.h"

#include <QDate>
#include <QList>
#include <QString>

#include <memory>

class StationData;

// Reads a race's results once, in one place, and builds the results lists from what it read:
// - the live race from the ranking queries (Rangsor1T, Rangsor2T, with the participants' lookups)
//   and the runs (CsuszasT) exactly as they stand; nothing is re-queried, so the lists show what
//   the screens show;
// - an archived race from its row in Verseny (the row VersenyT stands on) and its results in
//   Indulók, places per slide as archived.
// Places follow the ranking's order, 1, 2, 3, ..., equal times included, as archiving stores them.
class ResultsBuilder
{
public:
    enum class Kind { Red, Yellow, Both, Runs };

    static ResultsBuilder live(const StationData &data, const QDate &today);
    // The archived race VersenyT stands on. On failure (no race selected, the results cannot be
    // read) returns false with a Hungarian message in *error.
    static bool archived(StationData &data, ResultsBuilder *builder, QString *error);

    // The lists this race has: an archived race keeps no runs.
    QList<Kind> kinds() const;
    static QString title(Kind kind);
    std::unique_ptr<ResultsModel> build(Kind kind) const;

    bool isLive() const { return m_live; }
    QString raceName() const { return m_raceName; }
    QDate raceDate() const { return m_raceDate; }

private:
    // One ranking row of a slide.
    struct Placed
    {
        QString place;
        QString startNumber;
        QString name;
        QString time;
        QString runs; // live only
    };
    struct Run
    {
        QString at;
        QString slide;
        QString startNumber;
        QString name;
        QString time;
    };

    void addSection(ResultsModel::Content *content, const QString &title, const QString &slide,
                    const QList<Placed> &rows, bool withSlide) const;

    bool m_live = true;
    QString m_raceName;
    QDate m_raceDate;
    QList<Placed> m_red;
    QList<Placed> m_yellow;
    QList<Run> m_runs;
};
