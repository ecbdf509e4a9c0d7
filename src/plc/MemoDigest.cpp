#include "MemoDigest.h"

#include "Clock.h"
#include "PlcTexts.h"

#include <algorithm>

void MemoDigest::report(const QString &key, const QString &line)
{
    const QDateTime now = Clock::now();
    auto it = std::find_if(m_runs.begin(), m_runs.end(), [&key](const auto &run) { return run.first == key; });
    if (it != m_runs.end() && it->second.periodStart.msecsTo(now) < PeriodMs) {
        Run &run = it->second;
        if (run.repeats++ == 0)
            run.firstRepeat = now;
        run.lastRepeat = now;
        return;
    }
    if (it != m_runs.end()) {
        if (it->second.repeats > 0)
            writeRepeats(key, it->second); // the old period's count comes before the new line
        m_runs.erase(it);
    }
    m_write(line);
    m_runs.emplace_back(key, Run{now, 0, {}, {}});
}

void MemoDigest::poll()
{
    // Called at every cycle tick: with nothing counted there is nothing to do, not even a clock read.
    if (m_runs.empty())
        return;
    const QDateTime now = Clock::now();
    for (auto it = m_runs.begin(); it != m_runs.end();) {
        Run &run = it->second;
        if (run.periodStart.msecsTo(now) < PeriodMs) {
            ++it;
        } else if (run.repeats == 0) {
            it = m_runs.erase(it); // the run is over: the next such event is news again
        } else {
            writeRepeats(it->first, run);
            run = Run{now, 0, {}, {}};
            ++it;
        }
    }
}

void MemoDigest::writeRepeats(const QString &key, const Run &run)
{
    // One arg() call: the event's own text is never searched for place markers.
    m_write(PlcTexts::Repeated.arg(key, QString::number(run.repeats),
                                   run.firstRepeat.toString(PlcTexts::RepeatedStampFormat),
                                   run.lastRepeat.toString(PlcTexts::RepeatedStampFormat)));
}
