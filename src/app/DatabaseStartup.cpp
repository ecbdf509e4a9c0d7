#include "DatabaseStartup.h"
#include "SettingsKeys.h"

#include "AppPaths.h"
#include "Backups.h"
#include "IniFile.h"
#include "ShellTexts.h"
#include "StationData.h"
#include "Texts.h"

#include <QDir>
#include <QFileInfo>
#include <QtDebug>

DatabaseStartup::DatabaseStartup(StationData *data, IniFile *settings, Status status)
    : m_data(data)
    , m_settings(settings)
    , m_status(std::move(status))
{
}

QString DatabaseStartup::defaultDatabasePath()
{
    return AppPaths::exeFolder() + ShellTexts::DatabaseFolder + QLatin1Char('/') + ShellTexts::DatabaseFile;
}

void DatabaseStartup::run()
{
    // Closing a connection that is not open cannot fail with this engine; it only makes the
    // sequence safe to run against a connection somebody opened before.
    m_data->Connection->close();
    m_status(ShellTexts::StatusOpening);
    resolvePath();
    m_data->Connection->setConnectionString(connectionString());
    if (!QFileInfo::exists(m_path) && m_mayCreate)
        createDatabase();
    m_status(ShellTexts::StatusOpening);
    openConnection();
    reportReadOnly();
    openDataSets();
    openRunnerRecords();
}

void DatabaseStartup::reopen()
{
    Engine::parseConnectionString(m_data->Connection->connectionString(), &m_path, nullptr, nullptr);
    m_status(ShellTexts::StatusOpening);
    openConnection();
    openDataSets();
}

void DatabaseStartup::resolvePath()
{
    bool fromCodePage = false;
    m_path = m_settings->readString(SettingsKeys::SectionDatabase, SettingsKeys::KeyFileName, QString(), &fromCodePage);
    if (m_path.isEmpty()) {
        m_path = defaultDatabasePath();
        // A settings file that cannot be written is told by its own report (memo and error log) and
        // changes nothing here: the default database works all the same, so its folder is made.
        m_settings->writeString(SettingsKeys::SectionDatabase, SettingsKeys::KeyFileName, m_path);
    } else if (fromCodePage && !QFileInfo::exists(m_path)) {
        // Its line is not UTF-8 and, read in the Windows code page, names nothing: the real database
        // may well be elsewhere. A new empty one at such a path would silently take its place.
        m_mayCreate = false;
        fail(ShellTexts::DatabasePathDoubtful.arg(QDir::toNativeSeparators(m_path)));
        return;
    }
    QString error;
    if (!makeFolder(&error))
        fail(ShellTexts::UserDbDirectoryError + error + ShellTexts::UserDbPart + m_path);
}

bool DatabaseStartup::makeFolder(QString *error) const
{
    // The path is used as the operator wrote it; only its folder part is looked at here.
    const qsizetype slash = m_path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) {
        *error = ShellTexts::NoFolderInPath;
        return false;
    }
    const QString folder = slash == 0 ? QStringLiteral("/") : m_path.left(slash);
    if (QFileInfo(folder).isDir() || QDir().mkpath(folder))
        return true;
    *error = ShellTexts::CannotCreateFolder.arg(QDir::toNativeSeparators(folder));
    return false;
}

void DatabaseStartup::createDatabase()
{
    m_status(ShellTexts::StatusCreating);
    QString error;
    if (!m_data->Connection->createDatabase(&error))
        fail(ShellTexts::CatalogCreateError + error + QLatin1Char(' ') + connectionString());
}

void DatabaseStartup::openConnection()
{
    QString error;
    if (m_data->Connection->open(&error))
        return;
    // A database that cannot be opened is where a copy helps: name the newest one.
    const QString newest =
        Backups::newestCopy(m_path, m_settings->readString(SettingsKeys::SectionDatabase, SettingsKeys::KeyBackupFolder));
    fail(ShellTexts::ConnectionOpenError + error + QStringLiteral("\r\r") + connectionString()
         + (newest.isEmpty() ? QString() : ShellTexts::NewestCopy.arg(QDir::toNativeSeparators(newest))));
}

void DatabaseStartup::reportReadOnly()
{
    // Opened, but every run would be refused: say it now, once, not at the first run.
    if (m_data->Connection->isOpen() && m_data->Connection->isReadOnly())
        fail(ShellTexts::DatabaseReadOnly.arg(QDir::toNativeSeparators(m_path)));
}

void DatabaseStartup::openDataSets()
{
    StationData *d = m_data;
    const auto table = [this](TableDataSet *T) {
        m_status(ShellTexts::statusOpen(T->name()));
        QString error;
        if (!m_data->OpenTable(T, &error))
            fail(ShellTexts::OpenTableError + T->name() + QStringLiteral(": ") + error + QLatin1Char(' ')
                 + connectionString());
    };
    const auto query = [this](QueryDataSet *Q) {
        m_status(ShellTexts::statusOpen(Q->name()));
        if (!Q->open())
            fail(Q->name() + ShellTexts::QueryOpenError + Q->lastError() + QLatin1Char(' ') + connectionString());
    };
    // The order matters: opening the races runs their after-scroll handler, which may open the
    // results (IndulokT) already, filtered to the current race.
    table(d->CsuszokT);
    table(d->CsuszasT);
    query(d->Rangsor1T);
    query(d->Rangsor2T);
    table(d->VersenyT);
    table(d->SettingsT);
    table(d->IndulokT);
    table(d->JavitasokT);
}

void DatabaseStartup::openRunnerRecords()
{
    // From here on each current-runner record holds exactly one row; the slide controls and the
    // scoreboard edit and show that row.
    for (MemDataSet *record : {m_data->Mem1T, m_data->Mem2T}) {
        if (!(record->open() && record->append() && record->post()))
            qWarning().noquote() << record->name() << record->lastError();
    }
}

void DatabaseStartup::fail(const QString &line)
{
    m_data->errorLog.LogError(line);
}

QString DatabaseStartup::connectionString() const
{
    return Texts::connectionString(m_path);
}
