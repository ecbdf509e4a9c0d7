#pragma once

#include <QString>

#include <functional>

class IniFile;
class StationData;

// The database half of the station's start-up: find the database path in the settings file (the
// default beside the executable is written back when the key is missing or empty), make its folder,
// create the file when there is none, open the connection, provision and open every table and the
// two rankings, and give each current-runner record its one row.
//
// The path is used as the settings file holds it (a ';' in a folder name included). A path whose
// line is not UTF-8 (read in the Windows code page) and that names no file is reported and nothing
// is created there. A database that opens but cannot be written is reported once.
//
// No step is skipped because an earlier one failed: each failure becomes one line of the error log
// (shown to the operator by the log's shower) and the next step runs, so the station always comes
// up, with as many data sets open as could be opened.
class DatabaseStartup
{
public:
    using Status = std::function<void(const QString &text)>;

    // `status` receives every text the status line shows, in order.
    DatabaseStartup(StationData *data, IniFile *settings, Status status);

    void run();
    // Opens the connection and every data set again, as run() does (the file replaced meanwhile):
    // the path is the connection's, and nothing is created or written to the settings file.
    void reopen();

    // The executable's folder + "ADATOK/Lejtra.mdb".
    static QString defaultDatabasePath();

private:
    void resolvePath();
    bool makeFolder(QString *error) const;
    void createDatabase();
    void openConnection();
    void reportReadOnly();
    void openDataSets();
    void openRunnerRecords();
    void fail(const QString &line);
    QString connectionString() const;

    StationData *m_data;
    IniFile *m_settings;
    Status m_status;
    QString m_path;
    bool m_mayCreate = true; // false for a doubtful path from the settings file
};
