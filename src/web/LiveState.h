#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>

#include <array>
#include <optional>

class DataSet;
class PlcLink;
class RegisterMirror;
class StationData;

// What the web screens show, as JSON: the station's live state (per slide the runner, the last time,
// the error flag, whether it is armed, the ranking; the PLC link's health), the runs of the day and the
// archive. It only listens (to the data sets' own signals, the register mirror and the PLC link) and
// never writes the station's state.
//
// Changes are coalesced: whatever changes within one turn of the event loop makes one changed() per
// topic in the next turn. A topic's JSON is built lazily, at most once per change, when someone asks
// for it (a connected page or a request), so a station without pages spends nothing on it; its version
// counts the times the JSON really changed.
class LiveState : public QObject
{
    Q_OBJECT
public:
    enum class Topic { State, Runs, Archive };
    Q_ENUM(Topic)
    static constexpr int TopicCount = 3;

    LiveState(StationData *data, RegisterMirror *mirror, PlcLink *link, QObject *parent = nullptr);

    // "allapot", "futamok", "archivum": the names in the API paths and WebSocket subscriptions.
    static QString topicName(Topic topic);
    static std::optional<Topic> topicFromName(QStringView name);

    // The topic's JSON, built now if anything changed since the last build.
    QByteArray json(Topic topic);
    // The version of json(topic): 1 for the first build, one more for every build that differed.
    quint64 version(Topic topic);
    // The WebSocket message of the topic: {"topic":..., "version":..., "data": json(topic)}.
    QByteArray message(Topic topic);

    // One archived race with its results per slide, places in order; empty when there is no such race.
    QByteArray raceJson(qint64 raceId);
    bool hasRace(qint64 raceId);

    // How many times a topic's JSON has been built (each build reads the data sets once).
    int buildCount(Topic topic) const { return m_topics.at(int(topic)).builds; }

Q_SIGNALS:
    // At most once per topic per turn of the event loop, after something it shows may have changed.
    void changed(LiveState::Topic topic);

private:
    struct TopicCache
    {
        bool dirty = true;
        QByteArray json;
        QByteArray message;
        quint64 version = 0;
        int builds = 0;
    };

    void watch(DataSet *set, Topic topic);
    void markDirty(Topic topic);
    void flush();
    void refresh(Topic topic);
    QByteArray buildState() const;
    QByteArray buildRuns() const;
    QByteArray buildArchive();

    StationData *m_data;
    RegisterMirror *m_mirror;
    std::array<TopicCache, TopicCount> m_topics;
    std::array<bool, TopicCount> m_pending{};
    bool m_flushQueued = false;
    bool m_plcOk = false; // as the link last said
    QHash<qint64, QByteArray> m_races; // race id -> its JSON, built on demand; cleared with the archive
};
