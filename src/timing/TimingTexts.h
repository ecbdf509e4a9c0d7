#pragma once

#include <QString>

// The texts the timing engine shows or writes, defined once. The Hungarian ones are the station's own.
namespace TimingTexts {

// Event memo lines of the two reply handlers.
inline const QString InputOk = QStringLiteral("inputOk");
inline const QString WriteOk = QStringLiteral("writeok");

// Caption of a scoreboard error strip while the PLC reports an error on that slide.
inline const QString ErrorStrip = QStringLiteral("Hiba!");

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

// A run that could not be stored: %1 slide, %2 time, %3 participant id, %4 the database's message.
inline const QString RunNotStored =
    QStringLiteral("Nem sikerült tárolni a futamot!\r%1 lejtő, idő: %2, versenyző azonosító: %3\r\r%4");
// The ranking could not be re-queried after a stored run: %1 data set, %2 message.
inline const QString RankingNotRequeried = QStringLiteral("A rangsor (%1) nem frissült.\r\r%2");

// The race page's link warning: its accessible name, what is wrong, then which slides wait for a time (%1 their names).
inline const QString LinkBannerName = QStringLiteral("PLC kapcsolat");
inline const QString LinkClosed = QStringLiteral("Nincs kapcsolat a PLC-vel: a mért időket most nem kapjuk meg.");
inline const QString LinkSilent = QStringLiteral("A PLC nem válaszol: a mért időket most nem kapjuk meg.");
// %1 the exception code.
inline const QString LinkReadRefused =
    QStringLiteral("A PLC elutasítja a regiszterek olvasását (kivételkód %1): a mért időket most nem kapjuk meg.");
inline const QString LinkWriteRefused =
    QStringLiteral("A PLC elutasítja a kézfogás írását (kivételkód %1): nem tudja, melyik lejtő vár futamra.");
inline const QString LinkAffectedSlide = QStringLiteral("Érintett lejtő: %1.");
inline const QString LinkAffectedSlides = QStringLiteral("Érintett lejtők: %1, %2.");

// Slide names in texts.
inline const QString RedSlide = QStringLiteral("Piros");
inline const QString YellowSlide = QStringLiteral("Sárga");

} // namespace TimingTexts
