#pragma once

#include <QString>

// The PLC link's texts, defined once: the event memo lines of the link and the reasons the client gives
// for a request it could not send or a reply it did not use. "Plc timout." and the BgException mark are
// the station's historic memo texts and stay as they are; the rest is the station's own Hungarian.
namespace PlcTexts {

// Time stamp in front of the link's memo lines ("14:03:07.045").
inline const QString StampFormat = QStringLiteral("HH:mm:ss.zzz");
inline const QString BgExceptionMark = QStringLiteral("  BgException> ");
inline const QString Timeout = QStringLiteral("Plc timout.");

// A reply the client did not use; %1 the reason below. The second form: the stream was out of step
// and the connection is rebuilt.
inline const QString ReplyRefused = QStringLiteral("Hibás PLC válasz, nem használjuk: %1.");
inline const QString ReplyRefusedReconnect =
    QStringLiteral("Hibás PLC válasz, nem használjuk: %1. A kapcsolatot bontjuk és újra felépítjük.");
// Reasons. %1 what came, %2 what it should be.
inline const QString ReasonLayout = QStringLiteral("a hosszmező %1, a válasz felépítése szerint %2 kellene");
inline const QString ReasonByteCount = QStringLiteral("%1 adatbájt jött a kért %2 helyett");
// Write echo: %1 echoed address, %2 echoed quantity or value, %3 and %4 those of the request.
inline const QString ReasonEcho =
    QStringLiteral("az írás visszaigazolása (cím %1, %2) nem a kérést ismétli (cím %3, %4)");
inline const QString ReasonProtocol = QStringLiteral("a protokollazonosító %1, nem 0");
inline const QString ReasonLength = QStringLiteral("a hosszmező %1, nem %2 és %3 között");
inline const QString ReasonPartial = QStringLiteral("félbemaradt válasz, a vége nem jött meg");

// An established connection that ended; %1 why.
inline const QString ConnectionLost = QStringLiteral("A PLC kapcsolat megszakadt: %1.");
inline const QString PeerClosed = QStringLiteral("a PLC bontotta a kapcsolatot");

// Exception replies: %1 what the request does, %2 its function code, %3 the exception code, %4 its
// meaning. One line when they start (or the code changes), one when the PLC does it again.
inline const QString ExceptionsStart = QStringLiteral("A PLC elutasítja: %1 (funkciókód %2), kivételkód %3: %4.");
inline const QString ExceptionsStop = QStringLiteral("A PLC ismét teljesíti: %1 (funkciókód %2).");

// One line for a run of identical link events: %1 the event's line, %2 how many more times it came,
// %3 and %4 the first and the last of those (HH:mm:ss).
inline const QString Repeated = QStringLiteral("%1 – ugyanez még %2 alkalommal, %3 és %4 között");
inline const QString RepeatedStampFormat = QStringLiteral("HH:mm:ss");

// The requests' function codes, as the memo names them.
inline QString functionName(int code)
{
    switch (code) {
    case 1: return QStringLiteral("tekercsek olvasása");
    case 2: return QStringLiteral("bemenetek olvasása");
    case 3: return QStringLiteral("regiszterek olvasása");
    case 4: return QStringLiteral("bemeneti regiszterek olvasása");
    case 5: return QStringLiteral("tekercs írása");
    case 6: return QStringLiteral("regiszter írása");
    case 15: return QStringLiteral("tekercsek írása");
    case 16: return QStringLiteral("regiszterek írása");
    default: return QStringLiteral("ismeretlen kérés");
    }
}

// Modbus exception codes.
inline QString exceptionName(int code)
{
    switch (code) {
    case 1: return QStringLiteral("nem támogatott funkció");
    case 2: return QStringLiteral("érvénytelen regisztercím");
    case 3: return QStringLiteral("érvénytelen adatérték");
    case 4: return QStringLiteral("hiba a PLC-ben");
    case 5: return QStringLiteral("átvette, még dolgozik rajta");
    case 6: return QStringLiteral("a PLC foglalt");
    case 8: return QStringLiteral("memória paritáshiba");
    case 10: return QStringLiteral("az átjárónak nincs útja a PLC-hez");
    case 11: return QStringLiteral("a PLC nem válaszol az átjárónak");
    default: return QStringLiteral("ismeretlen kivétel");
    }
}

// Requests the client could not send.
inline const QString InvalidPort = QStringLiteral("Érvénytelen port: \"%1\"");
inline const QString UnsupportedProtocol = QStringLiteral("Nem támogatott protokoll: \"%1\"");
inline const QString ConnectTimeout = QStringLiteral("Nincs kapcsolat ezzel: %1:%2 (%3 ms alatt)");
inline const QString AddressRange = QStringLiteral("A regisztercím (%1 + alapcím %2) 65535 fölött van");
inline const QString SendShort = QStringLiteral("A hálózat %1 bájtot vett át a keret %2 bájtjából: %3");
inline const QString NoRegisterValues = QStringLiteral("Nincs írandó regiszterérték");
inline const QString TooManyRegisters = QStringLiteral("%1 regiszter nem fér el egy keretben (legfeljebb %2)");
inline const QString NoCoilValues = QStringLiteral("Nincs írandó tekercsérték");
inline const QString NoText = QStringLiteral("Nincs írandó szöveg");
inline const QString BufferTooSmall = QStringLiteral("%1 regiszter nem fér el %2 helyen");

} // namespace PlcTexts
