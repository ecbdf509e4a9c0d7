/*
 * Restores a copy in two stages: first checks that may refuse it before anything changes, using
 * the password from the current connection string, then the swap with the cycle timer stopped.
 */
#include "DatabaseRestore.h"

#include "Backups.h"
#include "DatabaseStartup.h"
#include "StationData.h"

#include <QTimer>

DatabaseRestore::DatabaseRestore(StationData *data, IniFile *settings, Backups *backups, QTimer *cycle)
    : m_data(data)
    , m_settings(settings)
    , m_backups(backups)
    , m_cycle(cycle)
{
}

bool DatabaseRestore::run(const QString &copyPath, QString *keptAs, QString *error)
{
    // The copy must be usable before anything is touched.
    QString password;
    if (!Engine::parseConnectionString(m_data->Connection->connectionString(), nullptr, &password, error)
        || !Backups::check(copyPath, password, error) || !m_backups->keepBeforeRestore(keptAs, error))
        return false;

    // No tick may meet closed data sets.
    const bool cycling = m_cycle && m_cycle->isActive();
    if (m_cycle)
        m_cycle->stop();
    m_data->closeAll();
    // Whatever putInPlace returns, the data are reopened and the timer restarted. A failed
    // placement therefore leaves the station running on the database it had.
    const bool placed = m_backups->putInPlace(copyPath, error);
    // Status lines are discarded here.
    DatabaseStartup(m_data, m_settings, [](const QString &) {}).reopen();
    if (cycling)
        m_cycle->start();
    return placed;
}
