/*
 * Holds, as inline constants in one namespace, the texts the race windows show: record-editor
 * captions and states, the participant and archiving messages, the action names written to the
 * corrections table, and the buttons, questions and messages of corrections and doubtful times.
 * Being inline, each constant has a single definition shared by every file that includes the
 * header. Texts with %1, %2 and so on are filled in by the callers with QString::arg, and a "\r"
 * inside a text starts a new line.
 */
#pragma once

#include <QString>

// The texts the race-data windows show, defined once. They are the station's own Hungarian texts and
// must stay character for character ("\r" is one carriage return, as the station has always used).
namespace RaceTexts {

// Record editor.
inline const QString OkButton = QStringLiteral("Rendben");
inline const QString CancelButton = QStringLiteral("Mégse");
// NewTitle and EditTitle end with a space and TitleTail begins with one, so joined around another
// word they need no spaces added.
inline const QString NewTitle = QStringLiteral("Új ");
inline const QString EditTitle = QStringLiteral("Egy ");
inline const QString TitleTail = QStringLiteral(" adat");
inline const QString RequiredMissing = QStringLiteral("Nem adott meg egy szükséges adatot!");
// The two closing carriage returns put an empty line between this text and whatever is appended
// after it.
inline const QString PostFailed = QStringLiteral("Nem sikerült tárolni az adatot.\r\r");
inline const QString DeleteTitle = QStringLiteral("Record törlés!");
inline const QString DeleteQuestion = QStringLiteral("Biztos benne?\rTényleg törölni akarja?\r\r");
inline const QString DeletedMarkField = QStringLiteral("Törölt");
// The state of the edited record, shown at the foot of the button panel.
inline const QString StateBrowse = QStringLiteral("Megtekintés");
inline const QString StateEdit = QStringLiteral("Javítás");
inline const QString StateInsert = QStringLiteral("Új rekord");

// Participants.
inline const QString HasRuns = QStringLiteral("Már van csúszásideje, nem törölhetem.");

// Archiving.
inline const QString ArchiveCaption = QStringLiteral("Verseny archiválása");
inline const QString ArchiveNameLabel = QStringLiteral("Verseny neve");
inline const QString ArchiveRemarkLabel = QStringLiteral("Megjegyzés");
inline const QString ArchiveButton = QStringLiteral("Archiválás");
inline const QString ArchiveCancelButton = QStringLiteral("Inkább még ne");
inline const QString ArchiveNeedsName = QStringLiteral("Adj meg valami nevet. Anélkül nem lehet archiválni.");
inline const QString NoRuns = QStringLiteral("Nincsenek csúszások.");
inline const QString ArchiveConfirm = QStringLiteral("Biztosan archiválni szeretné a versenyt?");

// Corrections of runs: what the corrections table says was done (stored, and shown in its list).
inline const QString ActionReassign = QStringLiteral("Átadás");
inline const QString ActionVoid = QStringLiteral("Érvénytelenítés");
inline const QString ActionRestore = QStringLiteral("Visszaállítás");
inline const QString ActionDoubtful = QStringLiteral("Kétes idő");
inline const QString ActionAccept = QStringLiteral("Elfogadás");
inline const QString ActionReject = QStringLiteral("Elvetés");

// A run in a question or a line: slide, time, participant, moment ("piros lejtő, 12:340 – 7 Kiss Anna (10:02:03)").
inline const QString RunDescription = QStringLiteral("%1 lejtő, %2 – %3 (%4)");
inline const QString NoParticipant = QStringLiteral("(nincs versenyző)");

// The corrections' buttons and questions.
inline const QString ReassignButton = QStringLiteral("Átad");
inline const QString VoidButton = QStringLiteral("Érvénytelenít");
inline const QString RestoreButton = QStringLiteral("Visszaállít");
inline const QString CorrectionsCaption = QStringLiteral("Javítások");
inline const QString ReassignTitle = QStringLiteral("Futam átadása");
// %1 follows a carriage return, so the text filled in stands on a line of its own.
inline const QString ReassignQuestion = QStringLiteral("Melyik versenyzőé ez a futam?\r%1");
inline const QString VoidTitle = QStringLiteral("Futam érvénytelenítése");
// The filled-in %1 stands between two carriage returns, on a line of its own between the question
// and the closing sentence.
inline const QString VoidQuestion =
    QStringLiteral("Biztosan érvényteleníti ezt a futamot?\r%1\rA futam kikerül a rangsorból, a javítások között megmarad.");
inline const QString RestoreTitle = QStringLiteral("Futam visszaállítása");
inline const QString RestoreQuestion = QStringLiteral("Visszaállítja ezt a futamot?\r%1");
inline const QString NoRunSelected = QStringLiteral("Nincs kiválasztott futam.");
inline const QString NoOtherParticipant = QStringLiteral("Nincs másik versenyző, akinek a futam átadható.");
inline const QString NotRestorable =
    QStringLiteral("A javítások listájában egy érvénytelenített, még vissza nem állított futamot válasszon ki.");
// Here and in the next three texts that have a placeholder, %1 takes an id or a name supplied by
// the caller.
inline const QString RunGone = QStringLiteral("A futam (azonosító: %1) már nincs a futamok között.");
inline const QString CorrectionGone = QStringLiteral("A javítás (azonosító: %1) nincs meg.");
inline const QString SameParticipant = QStringLiteral("A futam már ezé a versenyzőé.");
inline const QString ParticipantGone =
    QStringLiteral("A futam versenyzője (azonosító: %1) már nincs a nevezettek között.");
// %1 is filled in by the caller and ends the sentence before the full stop.
inline const QString AlreadySettled = QStringLiteral("Ezt a sort már elintézték: %1.");
inline const QString NotThisKind = QStringLiteral("Ez a sor (%1) ezzel nem intézhető el.");
inline const QString ArchivedRace = QStringLiteral("Ez a sor egy már archivált versenyé.");
// %1, after an empty line, holds the failure's own message.
inline const QString CorrectionFailed = QStringLiteral("A javítás nem sikerült, semmi sem változott.\r\r%1");
// Two placeholders: %1 first, then %2 after the colon.
inline const QString RereadFailed = QStringLiteral("A javítás megtörtént, de a(z) %1 nem frissült: %2");

// Doubtful times: the notice on the race page, its questions and the memo lines.
inline const QString DoubtfulNoticeCaption = QStringLiteral("Kétes idők");
// %1 takes a whole filled-in RunDescription, as DoubtfulNotice builds it.
inline const QString DoubtfulNoticeLine = QStringLiteral("Kétes idő: %1");
inline const QString AcceptButton = QStringLiteral("Elfogad");
inline const QString RejectButton = QStringLiteral("Elvet");
inline const QString AcceptTitle = QStringLiteral("Kétes idő elfogadása");
inline const QString AcceptQuestion = QStringLiteral("Elfogadja ezt az időt? Rendes futam lesz, bekerül a rangsorba.\r%1");
inline const QString RejectTitle = QStringLiteral("Kétes idő elvetése");
inline const QString RejectQuestion =
    QStringLiteral("Elveti ezt az időt? Nem kerül a rangsorba, a javítások között érvénytelenként megmarad.\r%1");
// Two placeholders: %1 for the time that was held and %2, in parentheses, for the slide's minimum.
inline const QString DoubtfulHeld =
    QStringLiteral("Kétes idő: %1. Rövidebb a lejtő legkisebb elfogadható idejénél (%2), ezért nem került a rangsorba; "
                   "a Verseny lapon elfogadható vagy elvethető.");
// %1 comes last, after the colon.
inline const QString DoubtfulNotHeld = QStringLiteral("A kétes időt nem sikerült félretenni, rendes futamként tárolódik: %1");

// The settings of doubtful times.
inline const QString DoubtfulSettingsCaption = QStringLiteral("Kétes idők");
inline const QString MinTimeRedLabel = QStringLiteral("Piros, legalább:");
inline const QString MinTimeYellowLabel = QStringLiteral("Sárga, legalább:");
// The spin box shows this in place of its lowest value, which stands for an empty field.
inline const QString MinTimeNone = QStringLiteral("nincs");
// The leading space keeps the number apart from the unit.
inline const QString MinTimeSuffix = QStringLiteral(" s");

} // namespace RaceTexts
