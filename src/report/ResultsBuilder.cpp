/*
 * Gathers one race's rows into a builder and turns them into results lists. live reads CsuszasT
 * once, counting runs per slide and participant and ordering every run by time. It then copies the
 * two ranking datasets into the red and yellow rows, places taken from row order. archived queries
 * Indulók for the race VersenyT stands on and sorts it by place. build assembles one list kind's
 * columns, sections and rows into a ResultsModel; the runs list and the runs column exist only for
 * a live race.
 */
#include "ResultsBuilder.h"

#include "QueryDataSet.h"
#include "ReportTexts.h"
#include "StationData.h"
#include "Texts.h"

#include <QHash>

#include <algorithm>

namespace {

namespace T = ReportTexts;
using Column = ResultsModel::Column;

// A name is one line on paper and in a spreadsheet: the editor's multi-line box may have left line
// breaks in it.
QString oneLine(const QString &name)
{
    // simplified() also trims and folds every run of whitespace, line breaks included, into one
    // space: "A\nB " becomes "A B".
    return name.simplified();
}

} // namespace

ResultsBuilder ResultsBuilder::live(const StationData &data, const QDate &today)
{
    ResultsBuilder builder;
    builder.m_live = true;
    builder.m_raceName = T::LiveRace;
    builder.m_raceDate = today;

    // Runs per participant and slide, and every run of the day in the order they were stored.
    const DataSet *runs = data.CsuszasT;
    const int at = runs->fieldIndex(QStringLiteral("Időpont"));
    const int time = runs->fieldIndex(QStringLiteral("Idő"));
    const int participant = runs->fieldIndex(QStringLiteral("CsuszoID"));
    const int slide = runs->fieldIndex(QStringLiteral("Lejtra"));
    const int startNumber = runs->fieldIndex(QStringLiteral("Rajtszám"));
    const int name = runs->fieldIndex(QStringLiteral("Név"));
    const int id = runs->fieldIndex(QStringLiteral("CsuszasID"));
    // operator[] makes the inner entries as it counts; a participant with no run on a slide is
    // later read as 0 through value().
    QHash<QString, QHash<qint64, int>> counts; // slide -> participant -> runs
    struct Stored
    {
        QDateTime at;
        qint64 id;
        int row;
    };
    QList<Stored> order;
    order.reserve(runs->recordCount());
    for (int r = 0; r < runs->recordCount(); ++r) {
        ++counts[runs->valueAt(r, slide).toString()][runs->valueAt(r, participant).toLongLong()];
        order.append({runs->valueAt(r, at).toDateTime(), runs->valueAt(r, id).toLongLong(), r});
    }
    // Runs sort by their time, then by CsuszasID when times are equal, so the day's list has a
    // fixed order whatever order the dataset holds.
    std::stable_sort(order.begin(), order.end(), [](const Stored &a, const Stored &b) {
        return a.at != b.at ? a.at < b.at : a.id < b.id;
    });
    builder.m_runs.reserve(order.size());
    for (const Stored &s : std::as_const(order)) {
        builder.m_runs.append({runs->textAt(s.row, at), runs->textAt(s.row, slide), runs->textAt(s.row, startNumber),
                               oneLine(runs->textAt(s.row, name)), runs->textAt(s.row, time)});
    }

    // Red first, then yellow. A slide's counts are found only when the runs' Lejtra text equals
    // Texts::SlideRed or Texts::SlideYellow; otherwise every runs cell of that slide shows 0.
    const struct
    {
        const DataSet *ranking;
        QString slide;
        QList<Placed> *rows;
    } rankings[] = {{data.Rangsor1T, Texts::SlideRed, &builder.m_red}, {data.Rangsor2T, Texts::SlideYellow, &builder.m_yellow}};
    for (const auto &k : rankings) {
        const DataSet *q = k.ranking;
        const int csid = q->fieldIndex(QStringLiteral("csid"));
        const int best = q->fieldIndex(QStringLiteral("idő"));
        const int number = q->fieldIndex(QStringLiteral("Rajtszám"));
        const int named = q->fieldIndex(QStringLiteral("Név"));
        const QHash<qint64, int> slideCounts = counts.value(k.slide);
        for (int r = 0; r < q->recordCount(); ++r) {
            // The place is the row's position, so two equal times still get places 1 and 2 in the
            // ranking's order; the runs count is looked up by csid.
            k.rows->append({QString::number(r + 1), q->textAt(r, number), oneLine(q->textAt(r, named)), q->textAt(r, best),
                            QString::number(slideCounts.value(q->valueAt(r, csid).toLongLong()))});
        }
    }
    return builder;
}

bool ResultsBuilder::archived(StationData &data, ResultsBuilder *builder, QString *error)
{
    DataSet *races = data.VersenyT;
    // An inactive dataset gives a null id, which is refused below like an unselected race.
    const QVariant raceId = races->isActive() ? races->value(QStringLiteral("VersenyID")) : QVariant();
    // A row still being inserted is not a stored race.
    if (raceId.isNull() || races->state() == DataSet::State::Insert) {
        *error = T::NoRaceSelected;
        return false;
    }
    // The selected race's own results, whatever the results grid's filter says at this moment.
    const DataSet *results = data.IndulokT;
    Engine::Result result;
    QList<QVariantList> rows;
    QString failure;
    if (!data.Connection->query(QStringLiteral("SELECT * FROM [Indulók] WHERE [VersenyID] = ?"), {raceId}, &result, &failure)
        || !QueryDataSet::mapRows(result, results->fields(), QStringLiteral("Indulók"), &rows, &failure)) {
        *error = T::ReadFailed.arg(failure);
        return false;
    }

    *builder = ResultsBuilder();
    builder->m_live = false;
    builder->m_raceName = races->value(QStringLiteral("Verseny")).toString();
    builder->m_raceDate = races->value(QStringLiteral("Időpont")).toDateTime().date();

    // Every field of Indulók is a data field, so a row's values stand at the fields' indexes.
    const auto index = [results](const char *name) { return results->fieldIndex(QString::fromUtf8(name)); };
    const int id = index("InduloID");
    const int place = index("Helyezés");
    const int name = index("Név");
    const int time = index("Idő");
    const int startNumber = index("Rajtszám");
    const int slide = index("Lejtra");
    // Rows sort by place, then by InduloID for equal places; a place that is no number reads as 0
    // and comes first.
    std::stable_sort(rows.begin(), rows.end(), [&](const QVariantList &a, const QVariantList &b) {
        const int pa = a.at(place).toInt(), pb = b.at(place).toInt();
        return pa != pb ? pa < pb : a.at(id).toLongLong() < b.at(id).toLongLong();
    });
    const auto text = [results](const QVariantList &row, int field) {
        return DataSet::displayText(results->fieldAt(field), row.at(field));
    };
    for (const QVariantList &row : std::as_const(rows)) {
        const QString s = row.at(slide).toString();
        // Rows of any other slide text are left out of both lists.
        QList<Placed> *target = s == Texts::SlideRed ? &builder->m_red : s == Texts::SlideYellow ? &builder->m_yellow : nullptr;
        if (target)
            target->append({text(row, place), text(row, startNumber), oneLine(text(row, name)), text(row, time), QString()});
    }
    return true;
}

QList<ResultsBuilder::Kind> ResultsBuilder::kinds() const
{
    if (m_live)
        return {Kind::Red, Kind::Yellow, Kind::Both, Kind::Runs};
    return {Kind::Red, Kind::Yellow, Kind::Both};
}

QString ResultsBuilder::title(Kind kind)
{
    switch (kind) {
    case Kind::Red: return T::KindRed;
    case Kind::Yellow: return T::KindYellow;
    case Kind::Both: return T::KindBoth;
    case Kind::Runs: return T::KindRuns;
    }
    // Reached only for a value outside the four kinds.
    return QString();
}

void ResultsBuilder::addSection(ResultsModel::Content *content, const QString &title, const QString &slide,
                                const QList<Placed> &rows, bool withSlide) const
{
    // A section is its title, the index of its first row and its row count: in a Both list with 5
    // red rows, yellow's section starts at row 5.
    content->sections.append({title, int(content->rows.size()), int(rows.size())});
    for (const Placed &p : rows) {
        QStringList cells;
        if (withSlide)
            cells << slide;
        // The cells follow the order of the columns build sets, slide first when withSlide.
        cells << p.place << p.startNumber << p.name << p.time;
        if (m_live)
            cells << p.runs;
        content->rows.append(cells);
    }
}

std::unique_ptr<ResultsModel> ResultsBuilder::build(Kind kind) const
{
    ResultsModel::Content content;
    content.title = title(kind);
    content.raceName = m_raceName;
    content.raceDate = m_raceDate;
    if (kind == Kind::Runs) {
        content.columns = {Column::At, Column::Slide, Column::StartNumber, Column::Name, Column::Time};
        content.rows.reserve(m_runs.size());
        for (const Run &run : m_runs)
            content.rows.append({run.at, run.slide, run.startNumber, run.name, run.time});
        return std::make_unique<ResultsModel>(std::move(content));
    }

    const bool both = kind == Kind::Both;
    if (both)
        content.columns << Column::Slide;
    content.columns << Column::Place << Column::StartNumber << Column::Name << Column::BestTime;
    if (m_live)
        content.columns << Column::Runs;
    // Red builds only the red section and Yellow only the yellow one, both untitled; Both builds
    // both, titled, red first.
    if (kind != Kind::Yellow)
        addSection(&content, both ? T::SectionRed : QString(), Texts::SlideRed, m_red, both);
    if (kind != Kind::Red)
        addSection(&content, both ? T::SectionYellow : QString(), Texts::SlideYellow, m_yellow, both);
    // Only a Both list sets sectionColumn, to the Slide column it put first.
    if (both)
        content.sectionColumn = 0;
    return std::make_unique<ResultsModel>(std::move(content));
}
