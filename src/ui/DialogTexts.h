#pragma once

#include <QString>

// Texts of the station's own dialogs (the confirmation with a choice and a reason), defined once.
namespace DialogTexts {

inline const QString Ok = QStringLiteral("Rendben");
inline const QString Cancel = QStringLiteral("Mégse");
inline const QString ReasonLabel = QStringLiteral("Indok (nem kötelező):");

} // namespace DialogTexts
