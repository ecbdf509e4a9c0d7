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

} // namespace UiTexts
