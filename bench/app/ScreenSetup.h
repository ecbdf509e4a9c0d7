#pragma once

// What the picture programs share: headless unless told otherwise, the station's font, all the
// station's files (settings, database, the main window's placement) in a temporary folder, and the
// sample race in a station that looks connected.

#include "Abrak.h"
#include "AppPaths.h"
#include "MainFrm.h"
#include "SampleRace.h"
#include "StationFont.h"

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>
#include <QTextStream>

namespace ScreenSetup {

// Before the QApplication exists.
inline void headless()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// After it: false, said on `out`, when the folders cannot be made.
inline bool prepare(const QTemporaryDir &station, const QString &pictures, QTextStream &out)
{
    if (!StationFont::install())
        out << "Tahoma is not available\n";
    if (!station.isValid() || !QDir().mkpath(pictures)) {
        out << "cannot prepare the folders\n";
        return false;
    }
    AppPaths::overrideForTests(station.path());
    // The main window's placement file goes to the temporary folder too, not the user's.
    qputenv("XDG_CONFIG_HOME", station.filePath(QStringLiteral("config")).toUtf8());
    return true;
}

// After the start-up: the sample race stored, and the settings page as a connected station shows it.
inline void showSampleRace(TMainForm &form, QTextStream &out)
{
    if (!SampleRace::fill(form.Data, 10, 40))
        out << "the sample race could not be stored completely\n";
    form.Version->setText(QStringLiteral("0.1"));
    form.PlcChangeState(QStringLiteral("Connected"));
    form.PortOpen->setActive(true);
}

} // namespace ScreenSetup
