#pragma once

#include "AppPaths.h"
#include "ScriptedDialogs.h"

#include <QTemporaryDir>

// A station of its own for one test: the executable's folder (settings file, database, error log) and
// the user's configuration folder (the main window's placement) in a temporary folder, and dialogs
// answered from a script. The configuration folder of the process comes back when it goes.
class StationHome
{
public:
    StationHome()
        : m_oldConfigHome(qgetenv("XDG_CONFIG_HOME"))
    {
        AppPaths::overrideForTests(m_dir.path());
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toUtf8());
    }
    ~StationHome()
    {
        if (m_oldConfigHome.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", m_oldConfigHome);
    }
    StationHome(const StationHome &) = delete;
    StationHome &operator=(const StationHome &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    ScriptedDialogs &dialogs() { return m_dialogs; }

private:
    QTemporaryDir m_dir;
    QByteArray m_oldConfigHome;
    ScriptedDialogs m_dialogs;
};
