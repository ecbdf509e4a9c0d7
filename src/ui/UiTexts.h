#pragma once

#include <QString>

// The texts the toolkit pieces of src/ui report, defined once. (A settings file that cannot be
// written is reported with the toolkit's standard "Unable to write to" text, kept as it is.)
namespace UiTexts {

// Settings file (%1 a section or key name, then the section and the file where named).
inline const QString BadSectionName = QStringLiteral("Érvénytelen szakasznév: \"%1\" (%2)");
inline const QString BadKeyName = QStringLiteral("Érvénytelen kulcsnév: \"%1\" a(z) [%2] szakaszban (%3)");
inline const QString ValueWithLineBreak = QStringLiteral("A(z) [%2] szakasz %1 értéke sortörést tartalmaz (%3)");

// Stored layout values that could not be read (%1 section, %2 file, %3 the skipped "key=value" list).
inline const QString UnreadableLayoutValues =
    QStringLiteral("A(z) %2 fájl [%1] szakaszának olvashatatlan értékei kimaradtak: %3");

} // namespace UiTexts
