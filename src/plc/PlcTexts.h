#pragma once

#include <QString>

// The texts the PLC client reports (they reach the event memo), defined once. The link's state
// captions ("Connected", ...) and "Plc timout." are the station's own captions and stay as they are.
namespace PlcTexts {

// Connecting (%1 address or port, %2 port, %3 milliseconds).
inline const QString BadPort = QStringLiteral("Érvénytelen port: \"%1\"");
inline const QString BadProtocol = QStringLiteral("Nem támogatott protokoll: \"%1\"");
inline const QString NoConnectionInTime = QStringLiteral("Nincs kapcsolat: %1:%2, %3 ms alatt");

// Requests.
inline const QString RegisterAboveRange = QStringLiteral("A regiszter (%1) és a bázis (%2) összege 65535 fölött van");
inline const QString SocketTookPart = QStringLiteral("A socket %2 bájtból csak %1 bájtot vett át: %3");
inline const QString NoRegisterValues = QStringLiteral("Nincs írandó regiszterérték");
inline const QString TooManyRegisters = QStringLiteral("%1 regiszter nem fér egy keretbe (legfeljebb %2)");
inline const QString NoCoilValues = QStringLiteral("Nincs írandó coil-érték");
inline const QString NoText = QStringLiteral("Nincs írandó szöveg");
inline const QString ValuesDoNotFit = QStringLiteral("%1 regiszter nem fér el %2 értékben");

// Replies whose header cannot be trusted.
inline const QString BadProtocolId = QStringLiteral("Modbus válasz %1 protokollazonosítóval (0 helyett)");
inline const QString BadLength = QStringLiteral("Modbus válasz %1 hosszal (%2..%3 helyett)");

} // namespace PlcTexts
