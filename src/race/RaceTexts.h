#pragma once

#include <QString>

// The texts the race-data windows show, defined once. They are the station's own Hungarian texts and
// must stay character for character ("\r" is one carriage return, as the station has always used).
namespace RaceTexts {

// Record editor.
inline const QString OkButton = QStringLiteral("Rendben");
inline const QString CancelButton = QStringLiteral("Mégse");
inline const QString NewTitle = QStringLiteral("Új ");
inline const QString EditTitle = QStringLiteral("Egy ");
inline const QString TitleTail = QStringLiteral(" adat");
inline const QString RequiredMissing = QStringLiteral("Nem adott meg egy szükséges adatot!");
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

} // namespace RaceTexts
