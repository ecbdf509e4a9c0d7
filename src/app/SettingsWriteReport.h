#pragma once

#include "IniFile.h"

#include <QObject>
#include <QString>

// Tells the operator about writes of the settings file that the disk refused (the file itself is
// left as it was by IniFile): one event-memo line and one error-log line per failure, the same
// failure again with no good write in between only once. While the operator closes the station
// the memo goes with the window, so the first failure of the close is also shown in one message
// box; a close on a signal shows nothing, nobody is there to answer.
//
// Installs itself as the process's IniFile write reporter for its lifetime.
class SettingsWriteReport : public QObject
{
    Q_OBJECT
public:
    enum class Phase { Running, Closing, ClosingUnattended };

    SettingsWriteReport(const QString &settingsFile, QObject *parent = nullptr);
    ~SettingsWriteReport() override;

    void setPhase(Phase phase) { m_phase = phase; }
    // One write of any settings-like file; only the station's settings file is reported here.
    void written(const QString &fileName, const QString &error);

Q_SIGNALS:
    void memoLine(const QString &line);

private:
    QString m_settingsFile;
    QString m_lastFailure;
    Phase m_phase = Phase::Running;
    bool m_closeShown = false;
    IniFile::WriteReporter m_previous;
};
