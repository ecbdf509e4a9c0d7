/*
 * Passes each new refused write of the station's settings file to the memo signal and the error
 * log, and adds one message box during an attended close.
 */
#include "SettingsWriteReport.h"

#include "Dialogs.h"
#include "ErrorLog.h"

#include <QFileInfo>

SettingsWriteReport::SettingsWriteReport(const QString &settingsFile, QObject *parent)
    : QObject(parent)
    , m_settingsFile(QFileInfo(settingsFile).absoluteFilePath())
{
    // The destructor puts the replaced reporter back; this object never forwards reports to it
    // meanwhile.
    m_previous = IniFile::setWriteReporter(
        [this](const QString &fileName, const QString &error) { written(fileName, error); });
}

SettingsWriteReport::~SettingsWriteReport()
{
    IniFile::setWriteReporter(m_previous);
}

void SettingsWriteReport::written(const QString &fileName, const QString &error)
{
    if (QFileInfo(fileName).absoluteFilePath() != m_settingsFile)
        return;
    // An empty error marks a good write and clears m_lastFailure, so a failure already reported is
    // reported again if it returns after that write.
    if (error.isEmpty() || error == m_lastFailure) {
        m_lastFailure = error;
        return;
    }
    m_lastFailure = error;
    Q_EMIT memoLine(error);
    ErrorLog::write(error);
    if (m_phase == Phase::Closing && !m_closeShown) {
        m_closeShown = true;
        Dialogs::instance().message(error);
    }
}
