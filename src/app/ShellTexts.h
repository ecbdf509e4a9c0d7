#pragma once

#include <QString>

// The shell's user-visible texts and file names, defined once (settings-file keys: SettingsKeys.h). The Hungarian texts are the
// station's own and stay character for character; the failure prefixes are what the error log
// shows, so they are part of what operators and support people search for.
namespace ShellTexts {

// The default database: the executable's folder + DatabaseFolder + '/' + DatabaseFile.
inline const QString DatabaseFolder = QStringLiteral("ADATOK");
inline const QString DatabaseFile = QStringLiteral("Lejtra.mdb");

// The main window's placement store: its section in the store's default file and the stored widths.
inline const QString PlacementSection = QStringLiteral("TMainForm");
inline const QString KeyCsuszokWidth = QStringLiteral("CsuszokPanel_Width");
inline const QString KeyRangsor1Width = QStringLiteral("Rangsor1Panel_Width");
inline const QString KeyRangsor2Width = QStringLiteral("Rangsor2Panel_Width");

// Status line during start-up.
inline const QString StatusOpening = QStringLiteral("ADATBÁZIS MEGNYITÁSA...");
inline const QString StatusCreating = QStringLiteral("ADATBÁZIS LÉTREHOZÁSA...");
inline QString statusOpen(const QString &dataSet)
{
    return QStringLiteral("OPEN ") + dataSet + QStringLiteral("...");
}

// Start-up failure lines (followed by the failure's message and what the step names).
inline const QString UserDbDirectoryError = QStringLiteral("UserDb directory error: ");
inline const QString UserDbPart = QStringLiteral(" Userdb:");
inline const QString CatalogCreateError = QStringLiteral("AdoCatalog create error: ");
inline const QString ConnectionOpenError = QStringLiteral("Connection open error: ");
inline const QString OpenTableError = QStringLiteral("OpenTable error ");
inline const QString QueryOpenError = QStringLiteral(".Open: ");

// Messages of our own for failures the platform reports without a text.
inline const QString NoFolderInPath = QStringLiteral("az adatbázis útvonala nem nevez meg mappát");
inline const QString CannotCreateFolder = QStringLiteral("nem hozható létre a mappa: %1");

// The toolkit's own translation that the program entry loads (qtbase_hu.qm).
inline const QString ToolkitTranslation = QStringLiteral("qtbase");

// A database path that the settings file holds in the Windows code page (its line is not UTF-8)
// and that does not exist: %1 the path as read. Nothing is created there.
inline const QString DatabasePathDoubtful =
    QStringLiteral("A beállítófájl adatbázis-útvonala nem UTF-8 kódolású; Windows-1250 szerint olvasva: %1\r"
                   "Ilyen fájl nincs, ezért a program nem hoz létre helyette új, üres adatbázist. "
                   "Javítsa a beállítófájl [DATABASE] FILENAME sorát, és indítsa újra a programot.");
// A database the station can read but not write; %1 its path.
inline const QString DatabaseReadOnly =
    QStringLiteral("Az adatbázis csak olvasható, a program nem tud bele írni: %1\r"
                   "Amíg ez így marad, a futamok nem kerülnek az adatbázisba: a program megtartja őket, "
                   "a Verseny lapon mutatja, és újra meg újra megpróbálja tárolni őket.");

// What the station answered, in the error log, when a signal closed it while a question was open.
inline const QString UnattendedAnswerNo = QStringLiteral(" (leállítás jelre: válasz Nem)");
inline const QString UnattendedAnswerCancel = QStringLiteral(" (leállítás jelre: válasz Mégse)");

// Main window.
inline const QString MainCaption = QStringLiteral("Lejtraverseny");
inline const QString InfoDesignText = QStringLiteral("...");
inline const QString PageRace = QStringLiteral("Verseny");
inline const QString PageArchive = QStringLiteral("Archívum");
inline const QString PageSettings = QStringLiteral("Beállítások");

inline const QString ButtonEnter = QStringLiteral("Nevezés");
inline const QString ButtonEdit = QStringLiteral("Javít");
inline const QString ButtonDelete = QStringLiteral("Töröl");
inline const QString ButtonList = QStringLiteral("Lista");
inline const QString ButtonArchive = QStringLiteral("Archiválás");
inline const QString ButtonRaceMode = QStringLiteral("Verseny!");
inline const QString ButtonFreeTrack = QStringLiteral("Szabad pálya");

inline const QString VersionCaption = QStringLiteral("Version");
inline const QString GroupModbus = QStringLiteral("ModbusTCP");
inline const QString GroupFromPlc = QStringLiteral("PLC-től");
inline const QString GroupToPlc = QStringLiteral("PLC-nek");
inline const QString LabelIp = QStringLiteral("Ip");
inline const QString LabelInpAddr = QStringLiteral("InpAddr");
inline const QString LabelOutAddr = QStringLiteral("OutAddr");
inline const QString LabelPortOpen = QStringLiteral("Nyitva");
inline const QString LabelPlcOk = QStringLiteral("PLC ok");

// The database's copies on the settings page, restoring one, and the start-up's pointer to the newest.
inline const QString BackupsCaption = QStringLiteral("Mentések");
inline const QString RestoreCopyButton = QStringLiteral("Visszaállítás");
inline const QString SecondFolder = QStringLiteral("Második mappa: %1");
inline const QString SecondFolderNone = QStringLiteral("nincs megadva");
inline const QString KeptCopyTag = QStringLiteral(" (csere előtti)");
inline const QString NoCopySelected = QStringLiteral("Válasszon ki egy mentést a listából.");
inline const QString RestoreCopyQuestion =
    QStringLiteral("Visszaállítja ezt a mentést?\r%1\rA mostani adatbázis előbb maga is mentésként megmarad.");
inline const QString RestoreDone = QStringLiteral("Visszaállítva: %1\rAz előző adatbázis megmaradt: %2");
inline const QString RestoreFailed = QStringLiteral("A visszaállítás nem sikerült.\r\r%1");
inline const QString NewestCopy = QStringLiteral("\r\rA legutóbbi mentés: %1 (a Beállítások lapon visszaállítható)");

} // namespace ShellTexts
