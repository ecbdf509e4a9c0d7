#pragma once

#include <QString>

// The texts the web screens show the operator (memo lines, the error log, the settings group),
// defined once. The pages' own texts live in the pages (src/web/pages).
namespace WebTexts {

// The settings group.
inline const QString GroupTitle = QStringLiteral("Webes kijelzők");
inline const QString PagesConnected = QStringLiteral("Kapcsolódott oldalak: %1");
inline const QString OpenAt = QStringLiteral("Megnyitható itt:");
inline const QString InterfaceAddress = QStringLiteral("%1: %2"); // interface name, address
inline const QString NotRunning = QStringLiteral("Nem fut.");
inline const QString Disabled = QStringLiteral("Kikapcsolva (a beállítófájl [WEB] ENABLED kulcsa).");

// Memo and error-log lines. %1 address, %2 port, %3 the system's message.
inline const QString PortInUse =
    QStringLiteral("Webes kijelzők: a port foglalt (%1:%2), a webes kijelzők nem indultak el. "
                   "Adjon meg másik portot a beállítófájl [WEB] PORT kulcsában.");
inline const QString ListenFailed =
    QStringLiteral("Webes kijelzők: nem sikerült figyelni a(z) %1:%2 címen (%3), a webes kijelzők nem indultak el.");
inline const QString Listening = QStringLiteral("Webes kijelzők: figyelés a(z) %1:%2 címen.");
// %1 the cap.
inline const QString CapReached =
    QStringLiteral("Webes kijelzők: elérte a nyitott kapcsolatok felső határát (%1); további oldalak várnak, "
                   "amíg egy kapcsolat bezárul.");
// Hand-edited settings; %1 the value as written.
inline const QString BadPort =
    QStringLiteral("Webes kijelzők: a [WEB] PORT értéke érvénytelen (%1); marad az alapértelmezett port (%2).");
inline const QString BadAddress =
    QStringLiteral("Webes kijelzők: a [WEB] ADDRESS értéke érvénytelen (%1); a webes kijelzők nem indultak el.");
inline const QString BadEnabled =
    QStringLiteral("Webes kijelzők: a [WEB] ENABLED értéke érvénytelen (%1); a webes kijelzők bekapcsolva maradnak.");

} // namespace WebTexts
