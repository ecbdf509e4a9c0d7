#pragma once

#include <QString>

// The data store's fixed values and the texts it reports, defined once so that a typo cannot hide
// in a copy. The Hungarian texts are the station's own and must stay character for character.
namespace Texts {

// The database password; it protects the file when it is created and when it is opened.
inline const QString DatabasePassword = QStringLiteral("BorokTavaszDomb");

// The connection string is ConnectionPrefix + path + ConnectionPasswordPart + password.
inline const QString ConnectionPrefix = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=");
inline const QString ConnectionPasswordPart = QStringLiteral(";Jet OLEDB:Database Password=");
inline const QString MaskedPassword = QStringLiteral("***");

// Table provisioning failures (each followed by the statement or the data set's name and the message).
inline const QString CreateFailed = QStringLiteral("Hiba!\r");
inline const QString AlterFailed = QStringLiteral("Hiba> ");
inline const QString OpenNewTableFailed = QStringLiteral("Nem sikerült megnyitni egy új táblát.\r");
inline const QString OpenTableFailed = QStringLiteral("Nem sikerült megnyitni a táblát.\r");

// The error log.
inline const QString ErrorLogFileName = QStringLiteral("Errors.txt");
inline const QString ErrorLogNotWritable = QStringLiteral("\r\r(A hibanapló nem írható: %1)");

// The two slides as the runs table stores them.
inline const QString SlideRed = QStringLiteral("piros");
inline const QString SlideYellow = QStringLiteral("sárga");

// A value as the connection string carries it: as it stands, or in double quotes (a quote inside
// doubled) when it would not read back as itself: a ';' in a folder name, blanks at either end, a
// leading quote. The engine's parser undoes exactly this.
inline QString connectionValue(const QString &value)
{
    const bool plain = !value.contains(QLatin1Char(';')) && value.trimmed() == value
                       && !value.startsWith(QLatin1Char('"')) && !value.startsWith(QLatin1Char('\''));
    if (plain)
        return value;
    return QLatin1Char('"') + QString(value).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}
// The PLC settings' shortest plausible time per slide, in hundredths (columns of Settings).
inline const QString MinTimeRed = QStringLiteral("MinIdő1");
inline const QString MinTimeYellow = QStringLiteral("MinIdő2");

// The corrections table and its columns.
inline const QString CorrectionsTable = QStringLiteral("Javítások");
namespace Corrections {
inline const QString Id = QStringLiteral("JavitasID");
inline const QString When = QStringLiteral("Időpont");             // when the correction was made
inline const QString Action = QStringLiteral("Művelet");           // what was done
inline const QString RunId = QStringLiteral("CsuszasID");          // the run (empty for a doubtful time)
inline const QString RunMoment = QStringLiteral("CsúszásIdőpont"); // the run's own moment
inline const QString Slide = QStringLiteral("Lejtra");
inline const QString Time = QStringLiteral("Idő");
inline const QString OldParticipant = QStringLiteral("RégiCsuszoID");
inline const QString NewParticipant = QStringLiteral("ÚjCsuszoID");
inline const QString Reason = QStringLiteral("Indok");
inline const QString Settles = QStringLiteral("Hivatkozás");       // the earlier correction this one settles
inline const QString RaceId = QStringLiteral("VersenyID");         // set by archiving; empty for the race being run
} // namespace Corrections

// Copies of the database: the folder beside it, the name tails, and what a failure says.
inline const QString BackupFolderName = QStringLiteral("Mentés");
inline const QString BackupKeptTail = QStringLiteral("_csere-elott"); // the database a restore replaced
inline const QString BackupPartialTail = QStringLiteral(".resz");     // a copy still being written
inline const QString BackupFailed = QStringLiteral("Nem sikerült menteni az adatbázist ide: %1. %2");
inline const QString BackupNoFolder = QStringLiteral("A mappa nem hozható létre.");
inline const QString BackupNotRenamed = QStringLiteral("A mentés nem nevezhető át erre: %1");
inline const QString BackupNotDeleted = QStringLiteral("Egy régi mentés nem törölhető: %1");
inline const QString BackupNotKept = QStringLiteral("Az adatbázis (%1) nem másolható félre.");
inline const QString BackupMissing = QStringLiteral("A mentés nem található: %1");
inline const QString BackupNoDatabase = QStringLiteral("Nincs megnyitott adatbázis.");
inline const QString BackupDatabaseStillOpen = QStringLiteral("Az adatbázis még nyitva van.");
inline const QString BackupLogInUse =
    QStringLiteral("Az adatbázis naplófájlja (%1) még megvan: egy másik program használja az adatbázist.");

// Full connection string for a database path.
inline QString connectionString(const QString &path, const QString &password = DatabasePassword)
{
    return ConnectionPrefix + connectionValue(path) + ConnectionPasswordPart + connectionValue(password);
}

// A quoted value of a connection string that never ends; %1 the key.
inline const QString ConnectionQuoteOpen = QStringLiteral("A kapcsolódási szövegben a(z) %1 értékének idézőjele nincs lezárva.");

// Why a file could not be written (errno in the station's words).
inline const QString DiskFull = QStringLiteral("betelt a lemez");
inline const QString DiskQuota = QStringLiteral("elfogyott a lemezkvóta");
inline const QString DiskReadOnly = QStringLiteral("a lemez csak olvasható");
inline const QString DiskNoPermission = QStringLiteral("nincs írási jog");
inline const QString DiskBusy = QStringLiteral("a fájlt egy másik program vagy csatolás foglalja");
inline const QString DiskNoFolder = QStringLiteral("a mappa nem létezik");
inline const QString DiskNotAFolder = QStringLiteral("az útvonal egy része nem mappa");
inline const QString DiskIoError = QStringLiteral("írási hiba a lemezen");

// Data-set errors (%1 the data set's name, %2 a field's name).
inline const QString DataSetNoSuchField = QStringLiteral("%1: nincs ilyen mező: %2");
inline const QString DataSetNotEditing = QStringLiteral("%1: az adathalmaz nincs szerkesztés alatt");
inline const QString DataSetFieldReadOnly = QStringLiteral("%1: a(z) %2 mező nem írható");
inline const QString DataSetClosed = QStringLiteral("%1: az adathalmaz zárva van");
inline const QString DataSetNothingToDelete = QStringLiteral("%1: nincs törölhető rekord");
inline const QString DataSetNoConnection = QStringLiteral("%1: nincs adatbázis-kapcsolat");
inline const QString DataSetNoFields = QStringLiteral("%1: nincsenek mezők megadva");
inline const QString DataSetRowGone = QStringLiteral("%1: a módosítandó sor már nincs a táblában (%2 = %3)");
inline const QString QueryFieldMissing = QStringLiteral("%1: a(z) '%2' mező nem található");
inline const QString QueryReadOnly = QStringLiteral("%1: egy lekérdezés nem módosítható");

// The engine's failures (%1 the database path, %2 the database's own message).
inline const QString EngineNoDataSource = QStringLiteral("A kapcsolódási szöveg nem nevez meg adatforrást.");
inline const QString EngineNoFolder = QStringLiteral("Az adatbázis mappája nem létezik: ");
inline const QString EngineAlreadyExists = QStringLiteral("Az adatbázis már létezik: ");
inline const QString EngineOutOfMemory = QStringLiteral("elfogyott a memória");
inline const QString EngineCannotCreate = QStringLiteral("Nem sikerült létrehozni az adatbázist (%1): %2");
inline const QString EngineFileMissing = QStringLiteral("A fájl nem található: '%1'.");
inline const QString EngineWrongPassword = QStringLiteral(" (rossz jelszó vagy sérült fájl)");
inline const QString EngineCannotOpen = QStringLiteral("Nem sikerült megnyitni az adatbázist (%1): %2");
inline const QString EngineNotOpen = QStringLiteral("Az adatbázis-kapcsolat nincs megnyitva.");
inline const QString EngineEmptyStatement = QStringLiteral("Üres SQL-utasítás.");

} // namespace Texts
