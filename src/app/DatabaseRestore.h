#pragma once

#include <QString>

class Backups;
class IniFile;
class QTimer;
class StationData;

// Putting a copy of the database in the place of the current one. The current database is first kept
// as a copy of its own; then the cycle pauses, the station's data are closed, the copy takes the
// file's place, and the data are opened again as at start-up (every table provisioned, so a copy made
// by an older station gains what it lacks) before the cycle goes on. Nothing is deleted: the chosen
// copy stays among the copies, and the replaced database is one of them from now on.
class DatabaseRestore
{
public:
    DatabaseRestore(StationData *data, IniFile *settings, Backups *backups, QTimer *cycle);

    // False with the message when the copy did not take the database's place; the station then
    // works on with the database it had (opened again if it was closed on the way).
    bool run(const QString &copyPath, QString *keptAs, QString *error);

private:
    StationData *m_data;
    IniFile *m_settings;
    Backups *m_backups;
    QTimer *m_cycle;
};
