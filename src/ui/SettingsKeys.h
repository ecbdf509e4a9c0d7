#pragma once

#include <QString>

// Sections and keys of the station's settings file (the .ini beside the executable), defined once
// for every window that reads or writes it. They are written literally, accents included.
namespace SettingsKeys {

inline const QString SectionDatabase = QStringLiteral("DATABASE");
inline const QString KeyFileName = QStringLiteral("FILENAME");
// Optional: a second folder for the database's copies (a USB stick, a network share), besides
// the "Mentés" folder beside the database.
inline const QString KeyBackupFolder = QStringLiteral("MENTÉS");

// The scoreboard's background colour, written by the settings page, read by the scoreboard.
inline const QString SectionColor = QStringLiteral("COLOR");
inline const QString KeyBackground = QStringLiteral("HÁTTÉR");

// Optional: the PLC's TCP port when it is not 502 (a simulator or a gateway).
inline const QString SectionPlc = QStringLiteral("PLC");
inline const QString KeyPort = QStringLiteral("PORT");

// The web screens: the port and address the pages are served on, and whether they are served at all.
inline const QString SectionWeb = QStringLiteral("WEB");
inline const QString KeyWebPort = QStringLiteral("PORT");
inline const QString KeyWebAddress = QStringLiteral("ADDRESS");
inline const QString KeyWebEnabled = QStringLiteral("ENABLED");

} // namespace SettingsKeys
