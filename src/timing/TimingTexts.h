#pragma once

#include <QString>

// The texts the timing engine shows or writes, defined once. The Hungarian ones are the station's own.
namespace TimingTexts {

// Event memo lines of the two reply handlers.
inline const QString InputOk = QStringLiteral("inputOk");
inline const QString WriteOk = QStringLiteral("writeok");

// Caption of a scoreboard error strip while the PLC reports an error on that slide.
inline const QString ErrorStrip = QStringLiteral("Hiba!");

// A read reply that does not carry all six input registers; %1 is how many came.
inline const QString ShortReply = QStringLiteral("Rövid PLC válasz: %1 érték jött a 6 helyett, eldobva.");

// A run of a minute or more: %1 slide, %2 the time as shown ("1:02:340").
inline const QString LongRun = QStringLiteral("%1 lejtő: egy percnél hosszabb idő (%2), a mért idővel tárolva.");

// A request the client could not send; %1 its message.
inline const QString RequestFailed = QStringLiteral("PLC kérés nem ment el: %1");

// Bad settings, shown once until the setting changes.
inline const QString BadInputAddress =
    QStringLiteral("Az InpAddr beállítás (%1) nem érvényes regisztercím: 0 és 65535 között kell lennie.\r"
                   "A PLC-től nem olvasunk, amíg a Beállítások lapon ki nem javítja.");
inline const QString BadOutputAddress =
    QStringLiteral("Az OutAddr beállítás (%1) nem érvényes regisztercím: 0 és 65535 között kell lennie.\r"
                   "A PLC-nek nem írunk, amíg a Beállítások lapon ki nem javítja.");
inline const QString BadOutputValue =
    QStringLiteral("A(z) %1 kimeneti érték (%2) nem fér el egy regiszterben: 0 és 65535 között kell lennie.\r"
                   "A PLC-nek nem írunk, amíg ki nem javul.");

// A run that could not be stored: %1 slide, %2 time, %3 participant id, %4 the database's message.
inline const QString RunNotStored =
    QStringLiteral("Nem sikerült tárolni a futamot!\r%1 lejtő, idő: %2, versenyző azonosító: %3\r\r%4");
// The ranking could not be re-queried after a stored run: %1 data set, %2 message.
inline const QString RankingNotRequeried = QStringLiteral("A rangsor (%1) nem frissült.\r\r%2");

// Slide names in texts.
inline const QString RedSlide = QStringLiteral("Piros");
inline const QString YellowSlide = QStringLiteral("Sárga");

} // namespace TimingTexts
