#pragma once

#include <QString>

// The scoreboard's and the appearance page's captions and layout section, defined once. The
// Hungarian texts are the station's own and stay character for character.
namespace ScoreboardTexts {

inline const QString Caption = QStringLiteral("Lejtra eredményjelző");

// The scoreboard's layout section in the settings file: the window's class name.
inline const QString LayoutSection = QStringLiteral("TTVForm");

// The three button groups of the settings page.
inline const QString GroupFont = QStringLiteral("Karakterkészlet");
inline const QString GroupFontColor = QStringLiteral("Karakterszín");
inline const QString GroupBackground = QStringLiteral("HáttérSzín");

// Button captions; each group lists the eight elements in the same order.
inline const QString RedStartNumber = QStringLiteral("Piros rajtszám");
inline const QString RedTime = QStringLiteral("Piros idő");
inline const QString RedList = QStringLiteral("Piros lista");
inline const QString RedError = QStringLiteral("Piros hiba");
inline const QString YellowStartNumber = QStringLiteral("Sárga rajtszám");
inline const QString YellowTime = QStringLiteral("Sárga idő");
inline const QString YellowList = QStringLiteral("Sárga lista");
inline const QString YellowError = QStringLiteral("Sárga hiba");
inline const QString WindowBackground = QStringLiteral("Háttér");

// What assistive tools read of a lamp.
inline const QString LampLit = QStringLiteral("világít");
inline const QString LampDark = QStringLiteral("sötét");

} // namespace ScoreboardTexts
