#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <vector>

// Keeps the event memo readable when the link fails the same way again and again: a PLC that closes
// every connection, or sends a broken header each time, is reconnected ten times a second, and a line
// for each would push everything else out of the memo within minutes. The first of a run of identical
// events is written at once; repeats within the next Period are only counted, and when the period is
// over one line says how many came and when. A period without repeats ends the run, so the next such
// event is written at once again. Time comes from Clock.
class MemoDigest
{
public:
    static constexpr qint64 PeriodMs = 60 * 1000;
    using Writer = std::function<void(const QString &line)>;

    explicit MemoDigest(Writer write) : m_write(std::move(write)) {}

    // `key` names the event (its text without a time stamp); `line` is what the memo shows for it.
    void report(const QString &key, const QString &line);
    // Writes the count lines of the periods that are over; called at every cycle tick.
    void poll();

private:
    struct Run
    {
        QDateTime periodStart;
        int repeats = 0;
        QDateTime firstRepeat;
        QDateTime lastRepeat;
    };
    void writeRepeats(const QString &key, const Run &run);

    Writer m_write;
    // In the order the events first came, so that count lines come out in that order too; a handful of
    // kinds at most, so a list is enough.
    std::vector<std::pair<QString, Run>> m_runs;
};
