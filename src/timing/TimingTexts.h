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

// Runs the database refused, held until it takes them. %1 slide, %2 participant, %3 time, %4 why.
inline const QString RunHeld =
    QStringLiteral("%1 lejtő: a futam (%2, %3) még nincs az adatbázisban: %4. A program megtartja és újra próbálja.");
inline const QString HeldRunStored = QStringLiteral("%1 lejtő: a visszatartott futam (%2, %3) most bekerült az adatbázisba.");
// Why: the database's refusal in the operator's words (a full disk in the words every file write
// uses, Texts::DiskFull; other failures keep the database's message).
inline const QString ReasonBusy = QStringLiteral("az adatbázist egy másik program zárolja");
inline const QString ReasonReadOnly = QStringLiteral("az adatbázis csak olvasható");
inline const QString ReasonIo = QStringLiteral("írási hiba az adatbázisban");
inline const QString ReasonEarlierRun = QStringLiteral("egy korábbi futtatásból maradt meg");
inline const QString NoParticipant = QStringLiteral("versenyző nélkül");

// The journal of held runs, beside the database: its name's tail and its first line.
inline const QString JournalSuffix = QStringLiteral(".pending.txt");
inline const QString JournalHeader =
    QStringLiteral("# Lejtraverseny: futamok, amelyeket az adatbázis még nem fogadott el; a program tárolja "
                   "őket, amint lehet. Oszlopok: Időpont, Lejtra, CsuszoID, Idő, Rajtszám, Név, idő");
// %1 the journal, %2 why.
inline const QString JournalNotWritten = QStringLiteral("A tárolatlan futamok naplófájlja nem írható (%1): %2");
inline const QString JournalLineUnreadable =
    QStringLiteral("A tárolatlan futamok naplófájljának egy sora nem olvasható, ezért a fájl megmarad (%1): %2");

// The moment a held run was taken, as the notice and the close question show it.
inline const QString HeldMomentFormat = QStringLiteral("HH:mm:ss");
// The notice on the race page. Row: %1 slide, %2 participant, %3 time, %4 moment, %5 why.
inline const QString HeldNoticeTitle = QStringLiteral("Még nem tárolt futamok – a program tovább próbálkozik:");
inline const QString HeldNoticeRow = QStringLiteral("%1 lejtő  ·  %2  ·  %3  ·  elfogadva %4  ·  oka: %5");
inline const QString HeldNoticeJournal = QStringLiteral("Naplófájl: %1");
inline const QString HeldNoticeJournalFailed =
    QStringLiteral("A naplófájl sem írható (%1): %2. Ezek a futamok most csak itt vannak meg!");

// Closing with held runs. %1 how many, %2 one line per run, %3 what happens to them.
inline const QString HeldCloseQuestion = QStringLiteral("%1 futam még nincs az adatbázisban:\r%2\r\r%3\r\rBiztosan kilép?");
// One run in the question and in the error-log line: %1 slide, %2 participant, %3 time, %4 moment.
inline const QString HeldCloseRun = QStringLiteral("%1 lejtő, %2, %3, %4");
inline const QString HeldCloseJournaled =
    QStringLiteral("A naplófájlban megmaradnak (%1), és a következő indításkor a program tárolja őket.");
inline const QString HeldCloseLost =
    QStringLiteral("A naplófájlba sem sikerült írni őket (%1): ha most kilép, ezek a futamok elvesznek!");
// The error-log line of a close with held runs: %1 how many, %2 the sentence above, %3 the runs.
inline const QString HeldLeftAtClose = QStringLiteral("Kilépés %1 tárolatlan futammal. %2 %3");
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
