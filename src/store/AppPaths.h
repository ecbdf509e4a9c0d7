#pragma once

#include <QString>

// Where the station's own files live: the settings file, the error log and the default database
// folder all lie beside the executable. Tests point the folder at a temporary directory.
namespace AppPaths {

// The executable's folder with a trailing '/'.
QString exeFolder();
// The executable's file name without its extension ("station").
QString exeBaseName();
// exeFolder() + exeBaseName() + ".ini"
QString settingsFile();

// Tests only: pretend the executable lives in `folder` under the name `baseName`.
void overrideForTests(const QString &folder, const QString &baseName = QStringLiteral("station"));

} // namespace AppPaths
