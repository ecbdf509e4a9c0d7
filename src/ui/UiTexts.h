#pragma once

#include <QString>

// Texts of the toolkit pieces in src/ui that the operator can see, defined once.
namespace UiTexts {

// A settings file that could not be written; %1 the file, %2 why (DiskFile::reason). The old
// contents stay, so the sentence says so.
inline const QString SettingsNotWritten =
    QStringLiteral("Nem sikerült írni a beállítófájlt (%1): %2. A korábbi tartalma változatlan maradt.");

// Why a settings file is not written: it exists but could not be read, and writing it would lose
// what it holds.
inline const QString SettingsUnreadable = QStringLiteral("a meglévő fájl nem olvasható, ezért nem írom felül");

// Settings file (%1 a section or key name, then the section and the file where named).
inline const QString BadSectionName = QStringLiteral("Érvénytelen szakasznév: \"%1\" (%2)");
inline const QString BadKeyName = QStringLiteral("Érvénytelen kulcsnév: \"%1\" a(z) [%2] szakaszban (%3)");
inline const QString ValueWithLineBreak = QStringLiteral("A(z) [%2] szakasz %1 értéke sortörést tartalmaz (%3)");

// Stored layout values that could not be read (%1 section, %2 file, %3 the skipped "key=value" list).
inline const QString UnreadableLayoutValues =
    QStringLiteral("A(z) %2 fájl [%1] szakaszának olvashatatlan értékei kimaradtak: %3");

// The dialogs the station shows: message boxes, the font dialog's colour row, the save-file and
// printer dialogs, and the confirmation with a choice and a reason.
inline const QString DialogOk = QStringLiteral("Rendben");
inline const QString DialogCancel = QStringLiteral("Mégse");
inline const QString DialogYes = QStringLiteral("Igen");
inline const QString DialogNo = QStringLiteral("Nem");
inline const QString MessageOk = QStringLiteral("OK");
inline const QString ReasonLabel = QStringLiteral("Indok (nem kötelező):");
inline const QString ColorButton = QStringLiteral("Szín...");
inline const QString ColorLabel = QStringLiteral("Szín:");
inline const QString LookInLabel = QStringLiteral("Hely:");
inline const QString FileNameLabel = QStringLiteral("Fájlnév:");
inline const QString FileTypeLabel = QStringLiteral("Fájltípus:");
inline const QString SaveButton = QStringLiteral("Mentés");
inline const QString PrintTitle = QStringLiteral("Nyomtatás");

} // namespace UiTexts
