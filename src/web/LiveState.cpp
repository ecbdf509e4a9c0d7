/*
 * Turns the station's data sets, PLC register mirror and PLC link into compact JSON for three
 * topics (live state, runs, archive) that the web pages read. Signals from the watched sources
 * mark a topic dirty and pending, and one queued flush per event-loop turn emits changed once for
 * each pending topic. Building is lazy: json, version and message each call refresh, which
 * rebuilds only a dirty topic and raises the version only when the JSON text differs. Rebuilding
 * the archive also resets the per-race cache that raceJson fills on demand.
 */
#include "LiveState.h"

#include "DataSet.h"
#include "Engine.h"
#include "PlcLink.h"
#include "RaceTime.h"
#include "RegisterMirror.h"
#include "StationData.h"
#include "Texts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using Topic = LiveState::Topic;

// Compact output is what refresh compares byte for byte, so the same content always gives the same
// bytes.
QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A value as the pages show it: a start number's digits, a name; nothing for a null value.
QString text(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}

// A race time as the station shows it ("12:340", with minutes from a minute on) and in milliseconds.
void putTime(QJsonObject &object, const QVariant &time)
{
    const QString text = RaceTime::toText(time);
    object.insert(QStringLiteral("time"), text);
    // An empty time text gives a JSON null for timeMs rather than a number, so a missing time is
    // "" and null.
    object.insert(QStringLiteral("timeMs"), text.isEmpty() ? QJsonValue() : QJsonValue(RaceTime::toMilliseconds(time)));
}

// The rows of a ranking query with their places: best time first, places 1, 2, 3, ... in row order,
// as archiving gives them.
QJsonArray rankingRows(DataSet *ranking)
{
    QJsonArray rows;
    // A closed ranking data set gives an empty list.
    if (!ranking->isActive())
        return rows;
    const int time = ranking->fieldIndex(QStringLiteral("idő"));
    const int number = ranking->fieldIndex(QStringLiteral("Rajtszám"));
    const int name = ranking->fieldIndex(QStringLiteral("Név"));
    for (int r = 0; r < ranking->recordCount(); ++r) {
        // Places come from row order alone: row 0 is place 1, row 1 place 2.
        QJsonObject row{{QStringLiteral("place"), r + 1},
                        {QStringLiteral("startNumber"), text(ranking->valueAt(r, number))},
                        {QStringLiteral("name"), ranking->valueAt(r, name).toString()}};
        putTime(row, ranking->valueAt(r, time));
        rows.append(row);
    }
    return rows;
}

} // namespace

// The PLC flag starts from the link's current value and is then kept up to date by
// handlePlcChanged.
LiveState::LiveState(StationData *data, RegisterMirror *mirror, PlcLink *link, QObject *parent)
    : QObject(parent), m_data(data), m_mirror(mirror), m_plcOk(link->HandlePLC())
{
    // The record and ranking data sets of both slides feed the live state.
    for (DataSet *set : {static_cast<DataSet *>(data->Mem1T), static_cast<DataSet *>(data->Mem2T),
                         static_cast<DataSet *>(data->Rangsor1T), static_cast<DataSet *>(data->Rangsor2T)})
        watch(set, Topic::State);
    watch(data->CsuszasT, Topic::Runs);
    // Names and start numbers are looked up from the participants wherever they are shown.
    watch(data->CsuszokT, Topic::State);
    // Each participant change marks both topics, because both show names and start numbers.
    watch(data->CsuszokT, Topic::Runs);
    // The race list changes when a race is archived; its results are posted with it. The results data
    // set is also re-filtered whenever the operator selects a race: that changes nothing archived.
    for (auto signal : {&DataSet::rowsReset, &DataSet::afterPost})
        connect(data->VersenyT, signal, this, [this] { markDirty(Topic::Archive); });
    connect(data->VersenyT, &DataSet::rowChanged, this, [this] { markDirty(Topic::Archive); });
    // For the results data set only afterPost and rowChanged are connected, not rowsReset.
    connect(data->IndulokT, &DataSet::afterPost, this, [this] { markDirty(Topic::Archive); });
    connect(data->IndulokT, &DataSet::rowChanged, this, [this] { markDirty(Topic::Archive); });

    connect(mirror, &RegisterMirror::inputChanged, this, [this](RegisterMirror::Input input) {
        // Only the two error inputs are shown; changes of any other input are ignored.
        if (input == RegisterMirror::Input::H1 || input == RegisterMirror::Input::H2)
            markDirty(Topic::State);
    });
    connect(mirror, &RegisterMirror::answerChanged, this, [this](RegisterMirror::Output output) {
        // Every answer register but Answer3 feeds the state, where Answer1 and Answer2 give the
        // "armed" flags.
        if (output != RegisterMirror::Output::Answer3)
            markDirty(Topic::State);
    });
    connect(link, &PlcLink::handlePlcChanged, this, [this](bool ok) {
        // Stored before marking dirty, so the next build reads the new value.
        m_plcOk = ok;
        markDirty(Topic::State);
    });
}

void LiveState::watch(DataSet *set, Topic topic)
{
    // One lambda serves all five signals, so any kind of change marks the topic.
    const auto dirty = [this, topic] { markDirty(topic); };
    connect(set, &DataSet::rowsReset, this, dirty);
    connect(set, &DataSet::rowChanged, this, dirty);
    connect(set, &DataSet::fieldChanged, this, dirty);
    connect(set, &DataSet::lookupsChanged, this, dirty);
    connect(set, &DataSet::stateChanged, this, dirty);
}

QString LiveState::topicName(Topic topic)
{
    switch (topic) {
    // These are the names sent in each message's "topic" field; topicFromName maps them back.
    case Topic::State: return QStringLiteral("allapot");
    case Topic::Runs: return QStringLiteral("futamok");
    case Topic::Archive: return QStringLiteral("archivum");
    }
    return QString();
}

std::optional<LiveState::Topic> LiveState::topicFromName(QStringView name)
{
    // Any name other than the three gives nullopt.
    for (Topic topic : {Topic::State, Topic::Runs, Topic::Archive})
        if (name == topicName(topic))
            return topic;
    return std::nullopt;
}

void LiveState::markDirty(Topic topic)
{
    // Dirty means the cache must be rebuilt on the next read; pending means changed has not yet
    // been emitted. flush clears only pending, and dirty is cleared only by refresh.
    m_topics[int(topic)].dirty = true;
    m_pending[int(topic)] = true;
    // Further marks within the same turn only set flags, so at most one flush is queued at a time.
    if (m_flushQueued)
        return;
    // The cycle stores a run in several steps (record, run row, ranking): one turn, one change.
    m_flushQueued = true;
    QMetaObject::invokeMethod(this, &LiveState::flush, Qt::QueuedConnection);
}

void LiveState::flush()
{
    // Cleared before emitting, so a markDirty made by a slot connected to changed queues a new
    // flush. Each pending flag is reset before its emit, so a re-mark during the emit is kept for
    // that flush.
    m_flushQueued = false;
    for (int t = 0; t < TopicCount; ++t)
        if (std::exchange(m_pending[t], false))
            Q_EMIT changed(Topic(t));
}

void LiveState::refresh(Topic topic)
{
    TopicCache &cache = m_topics[int(topic)];
    if (!cache.dirty)
        return;
    cache.dirty = false;
    // Counts every rebuild, including those whose JSON turns out unchanged.
    ++cache.builds;
    QByteArray json;
    switch (topic) {
    case Topic::State: json = buildState(); break;
    case Topic::Runs: json = buildRuns(); break;
    case Topic::Archive: json = buildArchive(); break;
    }
    // Version 0 means never built, so the first result is always stored and becomes version 1,
    // even if it equals the empty initial text.
    if (cache.version > 0 && json == cache.json)
        return; // nothing a page shows has changed (a record only went into edit state, say)
    cache.json = json;
    ++cache.version;
    // For example {"topic":"allapot","version":3,"data":{...}}. It is built once per version, so
    // every reader gets the same bytes.
    cache.message = QByteArrayLiteral("{\"topic\":\"") + topicName(topic).toUtf8() + QByteArrayLiteral("\",\"version\":")
                    + QByteArray::number(cache.version) + QByteArrayLiteral(",\"data\":") + json + '}';
}

QByteArray LiveState::json(Topic topic)
{
    refresh(topic);
    // Each reader refreshes first, so nothing read after a markDirty is stale.
    return m_topics.at(int(topic)).json;
}

quint64 LiveState::version(Topic topic)
{
    refresh(topic);
    return m_topics.at(int(topic)).version;
}

QByteArray LiveState::message(Topic topic)
{
    refresh(topic);
    return m_topics.at(int(topic)).message;
}

QByteArray LiveState::buildState() const
{
    // One entry per slide, red then yellow: its record data set and that set's time field, its
    // ranking, its label, and its error input and answer register.
    const struct
    {
        DataSet *record;
        QString time;
        DataSet *ranking;
        QString slide;
        RegisterMirror::Input error;
        RegisterMirror::Output answer;
    } slides[] = {{m_data->Mem1T, QStringLiteral("Ido1"), m_data->Rangsor1T, Texts::SlideRed, RegisterMirror::Input::H1,
                   RegisterMirror::Output::Answer1},
                  {m_data->Mem2T, QStringLiteral("Ido2"), m_data->Rangsor2T, Texts::SlideYellow, RegisterMirror::Input::H2,
                   RegisterMirror::Output::Answer2}};
    QJsonArray lanes;
    for (const auto &s : slides) {
        // An active lane needs an open, non-empty record; otherwise its start number, name and
        // time are blank.
        const bool active = s.record->isActive() && !s.record->isEmpty();
        QJsonObject lane{{QStringLiteral("slide"), s.slide},
                         {QStringLiteral("startNumber"), active ? text(s.record->value(QStringLiteral("Rajtszam"))) : QString()},
                         {QStringLiteral("name"), active ? text(s.record->value(QStringLiteral("Nev"))) : QString()},
                         {QStringLiteral("error"), m_mirror->input(s.error) != 0},
                         {QStringLiteral("armed"), m_mirror->answer(s.answer) == 2},
                         {QStringLiteral("ranking"), rankingRows(s.ranking)}};
        // An inactive lane passes a null value, which gives an empty time and a null timeMs.
        putTime(lane, active ? s.record->value(s.time) : QVariant());
        lanes.append(lane);
    }
    // Top level: {"plcOk":..., "slides":[red, yellow]}.
    return compact({{QStringLiteral("plcOk"), m_plcOk}, {QStringLiteral("slides"), lanes}});
}

QByteArray LiveState::buildRuns() const
{
    DataSet *runs = m_data->CsuszasT;
    struct Run
    {
        QDateTime at;
        qint64 id;
        QJsonObject json;
    };
    QList<Run> list;
    if (runs->isActive()) {
        const int id = runs->fieldIndex(QStringLiteral("CsuszasID"));
        const int at = runs->fieldIndex(QStringLiteral("Időpont"));
        const int time = runs->fieldIndex(QStringLiteral("Idő"));
        const int slide = runs->fieldIndex(QStringLiteral("Lejtra"));
        const int number = runs->fieldIndex(QStringLiteral("Rajtszám"));
        const int name = runs->fieldIndex(QStringLiteral("Név"));
        list.reserve(runs->recordCount());
        for (int r = 0; r < runs->recordCount(); ++r) {
            const QVariant key = runs->valueAt(r, id);
            if (key.isNull())
                continue; // a row being inserted is not a run yet
            // An invalid timestamp gives empty "at" and "dateTime" strings.
            const QDateTime when = runs->valueAt(r, at).toDateTime();
            QJsonObject row{{QStringLiteral("id"), key.toLongLong()},
                            {QStringLiteral("at"), when.isValid() ? when.toString(QStringLiteral("HH:mm:ss")) : QString()},
                            {QStringLiteral("dateTime"), when.isValid() ? when.toString(Qt::ISODateWithMs) : QString()},
                            {QStringLiteral("slide"), text(runs->valueAt(r, slide))},
                            {QStringLiteral("startNumber"), text(runs->valueAt(r, number))},
                            {QStringLiteral("name"), text(runs->valueAt(r, name))}};
            putTime(row, runs->valueAt(r, time));
            list.append({when, key.toLongLong(), row});
        }
    }
    // Newest first, whatever order the operator has sorted the runs grid in.
    std::sort(list.begin(), list.end(), [](const Run &a, const Run &b) {
        // Runs with the same timestamp are ordered by the larger id first.
        return a.at != b.at ? a.at > b.at : a.id > b.id;
    });
    QJsonArray rows;
    for (const Run &run : std::as_const(list))
        rows.append(run.json);
    return compact({{QStringLiteral("runs"), rows}});
}

QByteArray LiveState::buildArchive()
{
    // Cleared first: when the connection is closed or the query fails, the list stays empty and
    // hasRace is false for every id.
    m_races.clear();
    QJsonArray races;
    Engine::Result result;
    QString error;
    if (m_data->Connection->isOpen()
        && m_data->Connection->query(QStringLiteral("SELECT [VersenyID], [Verseny], [Időpont], [Megjegyzés] FROM [Verseny] "
                                                    "ORDER BY [Időpont] DESC, [VersenyID] DESC"),
                                     {}, &result, &error)) {
        for (const QVariantList &row : std::as_const(result.rows)) {
            races.append(QJsonObject{
                {QStringLiteral("id"), row.value(0).toLongLong()},
                {QStringLiteral("name"), text(row.value(1))},
                {QStringLiteral("date"), RaceTime::format(Engine::fromSql(row.value(2), FieldType::DateTime), QString())},
                {QStringLiteral("remark"), text(row.value(3))}});
            // An empty entry marks a known race whose details are not built yet. Each archive
            // rebuild clears them all, so details are rebuilt after any archive change.
            m_races.insert(row.value(0).toLongLong(), QByteArray());
        }
    }
    return compact({{QStringLiteral("races"), races}});
}

bool LiveState::hasRace(qint64 raceId)
{
    // Refreshed first, so the known ids match the current archive.
    refresh(Topic::Archive);
    return m_races.contains(raceId);
}

QByteArray LiveState::raceJson(qint64 raceId)
{
    refresh(Topic::Archive);
    const auto known = m_races.find(raceId);
    // An id the archive does not list gives an empty result.
    if (known == m_races.end())
        return QByteArray();
    // Built details are never empty (at least "{}"), so a non-empty entry always means a cached
    // result.
    if (!known->isEmpty())
        return *known;

    Engine::Result race;
    Engine::Result results;
    QString error;
    // Any failed query, or a race row that no longer exists, gives an empty result and caches
    // nothing, so the next call tries again.
    if (!m_data->Connection->query(QStringLiteral("SELECT [Verseny], [Időpont], [Megjegyzés] FROM [Verseny] WHERE [VersenyID] = ?"),
                                   {raceId}, &race, &error)
        || race.rows.isEmpty()
        || !m_data->Connection->query(QStringLiteral("SELECT [Helyezés], [Rajtszám], [Név], [Idő], [Lejtra] FROM [Indulók] "
                                                     "WHERE [VersenyID] = ? ORDER BY [Helyezés], [InduloID]"),
                                      {raceId}, &results, &error))
        return QByteArray();

    QJsonArray slides;
    // Results are split by their Lejtra value matching a slide's label; rows with any other value
    // appear under neither slide.
    for (const QString &slide : {Texts::SlideRed, Texts::SlideYellow}) {
        QJsonArray rows;
        for (const QVariantList &row : std::as_const(results.rows)) {
            if (text(row.value(4)) != slide)
                continue;
            // A result without a stored place gets a null place instead of a number.
            QJsonObject result{{QStringLiteral("place"), row.value(0).isNull() ? QJsonValue() : QJsonValue(row.value(0).toLongLong())},
                               {QStringLiteral("startNumber"), text(row.value(1))},
                               {QStringLiteral("name"), text(row.value(2))}};
            // The stored time is read back as a date-time before it is formatted like the live
            // times.
            putTime(result, Engine::fromSql(row.value(3), FieldType::DateTime));
            rows.append(result);
        }
        slides.append(QJsonObject{{QStringLiteral("slide"), slide}, {QStringLiteral("results"), rows}});
    }
    const QVariantList &head = race.rows.first();
    const QByteArray json = compact({{QStringLiteral("id"), raceId},
                                     {QStringLiteral("name"), text(head.value(0))},
                                     {QStringLiteral("date"), RaceTime::format(Engine::fromSql(head.value(1), FieldType::DateTime), QString())},
                                     {QStringLiteral("remark"), text(head.value(2))},
                                     {QStringLiteral("slides"), slides}});
    *known = json;
    // The details stay cached until the next archive rebuild clears them.
    return json;
}
