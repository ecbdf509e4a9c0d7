#pragma once

#include <QString>

// The scoreboard's and the appearance page's settings keys and captions, defined once. The
// Hungarian texts are the station's own and stay character for character.
namespace ScoreboardTexts {

inline const QString Caption = QStringLiteral("Lejtra eredményjelző");

// Settings file beside the executable: the scoreboard's layout section and its background colour.
// The section name is the window's class name.
inline const QString LayoutSection = QStringLiteral("TTVForm");
inline const QString SectionColor = QStringLiteral("COLOR");
inline const QString KeyBackground = QStringLiteral("HÁTTÉR");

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

} // namespace ScoreboardTexts
