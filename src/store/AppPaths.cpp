/*
 * Resolves the executable's folder and base name, preferring values set by overrideForTests, and
 * joins them into the settings file path.
 */
#include "AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
QString g_folder;
QString g_baseName;
}

namespace AppPaths {

QString exeFolder()
{
    QString folder = g_folder.isEmpty() ? QCoreApplication::applicationDirPath() : g_folder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString exeBaseName()
{
    if (!g_baseName.isEmpty())
        return g_baseName;
    // Only the last suffix is dropped: "station.exe" gives "station".
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

QString settingsFile()
{
    return exeFolder() + exeBaseName() + QStringLiteral(".ini");
}

void overrideForTests(const QString &folder, const QString &baseName)
{
    // A relative folder is resolved against the working directory at the time of the call.
    g_folder = QDir(folder).absolutePath();
    g_baseName = baseName;
}

} // namespace AppPaths
