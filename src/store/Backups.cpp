#include "Backups.h"

#include "Clock.h"
#include "Engine.h"
#include "ErrorLog.h"
#include "Texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>

namespace {

const QString StampFormat = QStringLiteral("yyyy-MM-dd_HH-mm-ss-zzz");

// A connection that closes itself on every path.
struct Connection
{
    ~Connection() { sqlite3_close(db); }
    sqlite3 *db = nullptr;

    QString message() const { return db ? QString::fromUtf8(sqlite3_errmsg(db)) : Texts::EngineOutOfMemory; }

    // Opens an existing file (create: a new one) with the password. The key is only tried when a
    // page is read, so an existing file is read at once: a wrong password or a damaged file fails here.
    bool open(const QString &path, const QString &password, bool create, QString *error)
    {
        const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
        const QByteArray key = password.toUtf8();
        int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_key(db, key.constData(), int(key.size()));
        if (rc == SQLITE_OK)
            rc = sqlite3_busy_timeout(db, Engine::DefaultBusyTimeoutMs);
        if (rc == SQLITE_OK && !create)
            rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            *error = QDir::toNativeSeparators(path) + QStringLiteral(": ") + message();
            return false;
        }
        return true;
    }
};

// "Lejtra.mdb" -> "Lejtra" and "mdb"
QString baseOf(const QString &databasePath)
{
    return QFileInfo(databasePath).completeBaseName();
}

QString suffixOf(const QString &databasePath)
{
    const QString suffix = QFileInfo(databasePath).suffix();
    return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
}

// The names this class gives: <base>_<stamp>[_<n>][<kept tail>]<suffix>.
QRegularExpression namePattern(const QString &databasePath)
{
    return QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(baseOf(databasePath))
                              + QStringLiteral("_(\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d-\\d{3})(?:_\\d+)?(")
                              + QRegularExpression::escape(Texts::BackupKeptTail) + QStringLiteral(")?")
                              + QRegularExpression::escape(suffixOf(databasePath)) + QLatin1Char('$'));
}

bool newestFirst(const Backups::Copy &a, const Backups::Copy &b)
{
    return a.made != b.made ? a.made > b.made : a.path > b.path;
}

} // namespace

Backups::Backups(Engine *engine, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
{
}

Backups::~Backups()
{
    m_closing = true;
    m_again = false;
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
}

QStringList Backups::foldersFor(const QString &databasePath, const QString &secondFolder)
{
    if (databasePath.isEmpty())
        return {};
    QStringList folders{QFileInfo(databasePath).absoluteDir().filePath(Texts::BackupFolderName)};
    const QString second = secondFolder.trimmed();
    if (!second.isEmpty() && QDir::cleanPath(QDir(second).absolutePath()) != QDir::cleanPath(folders.first()))
        folders << QDir::cleanPath(QDir(second).absolutePath());
    return folders;
}

QStringList Backups::folders() const
{
    return foldersFor(m_engine->databasePath(), m_secondFolder);
}

void Backups::request()
{
    if (m_closing)
        return;
    if (m_thread) {
        m_again = true; // however many come now, one more copy after this one
        return;
    }
    start();
}

void Backups::start()
{
    m_again = false;
    Job job;
    if (!m_engine->isOpen()
        || !Engine::parseConnectionString(m_engine->connectionString(), &job.source, &job.password, nullptr))
        return; // no database to copy
    job.folders = foldersFor(job.source, m_secondFolder);
    job.stamp = Clock::now();
    m_outcome = Outcome();
    QThread *thread = QThread::create([this, job] { m_outcome = runJob(job); });
    m_thread = thread;
    connect(thread, &QThread::finished, this, [this, thread] { finished(thread); });
    thread->start(QThread::LowPriority);
}

void Backups::finished(QThread *thread)
{
    if (thread != m_thread)
        return; // already reported by waitForIdle()
    thread->wait();
    delete thread;
    m_thread = nullptr;
    const Outcome outcome = m_outcome;
    for (const QString &failure : outcome.failures) {
        ErrorLog::write(failure);
        Q_EMIT memoLine(failure);
    }
    for (const QString &path : outcome.made)
        Q_EMIT copyMade(path);
    Q_EMIT copiesChanged();
    if (m_again && !m_closing)
        start();
}

void Backups::waitForIdle()
{
    while (QThread *thread = m_thread) {
        thread->wait();
        finished(thread); // may start the copy requested meanwhile: wait for that one too
    }
}

Backups::Outcome Backups::runJob(const Job &job)
{
    Outcome outcome;
    for (const QString &folder : job.folders) {
        const auto fail = [&](const QString &message) {
            outcome.failures << Texts::BackupFailed.arg(QDir::toNativeSeparators(folder), message);
        };
        if (!QDir().mkpath(folder)) {
            fail(Texts::BackupNoFolder);
            continue;
        }
        const QString target = newFileName(folder, job.source, job.stamp, QString());
        const QString partial = target + Texts::BackupPartialTail;
        QFile::remove(partial); // a leftover of a copy that was cut off
        QString error;
        if (!copyDatabase(job.source, job.password, partial, &error)) {
            QFile::remove(partial);
            fail(error);
            continue;
        }
        if (!QFile::rename(partial, target)) {
            QFile::remove(partial);
            fail(Texts::BackupNotRenamed.arg(QDir::toNativeSeparators(target)));
            continue;
        }
        outcome.made << target;
        for (const QString &old : expired(copiesIn(folder, job.source), job.stamp))
            if (!QFile::remove(old))
                outcome.failures << Texts::BackupNotDeleted.arg(QDir::toNativeSeparators(old));
    }
    return outcome;
}

QString Backups::newFileName(const QString &folder, const QString &databasePath, const QDateTime &stamp,
                             const QString &tail)
{
    const QString stem = QDir(folder).filePath(baseOf(databasePath) + QLatin1Char('_') + stamp.toString(StampFormat));
    const QString suffix = tail + suffixOf(databasePath);
    QString name = stem + suffix;
    // Two copies within one millisecond (or a clock set back) must not meet.
    for (int n = 2; QFileInfo::exists(name) || QFileInfo::exists(name + Texts::BackupPartialTail); ++n)
        name = stem + QLatin1Char('_') + QString::number(n) + suffix;
    return name;
}

QList<Backups::Copy> Backups::copies() const
{
    return copiesOf(m_engine->databasePath(), m_secondFolder);
}

QList<Backups::Copy> Backups::copiesOf(const QString &databasePath, const QString &secondFolder)
{
    QList<Copy> all;
    for (const QString &folder : foldersFor(databasePath, secondFolder))
        all += copiesIn(folder, databasePath);
    std::sort(all.begin(), all.end(), newestFirst);
    return all;
}

QList<Backups::Copy> Backups::copiesIn(const QString &folder, const QString &databasePath)
{
    QList<Copy> found;
    if (databasePath.isEmpty())
        return found;
    const QRegularExpression pattern = namePattern(databasePath);
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files)) {
        const QRegularExpressionMatch m = pattern.match(name);
        if (!m.hasMatch())
            continue;
        const QDateTime made = QDateTime::fromString(m.captured(1), StampFormat);
        if (made.isValid())
            found << Copy{dir.filePath(name), made, !m.captured(2).isEmpty()};
    }
    std::sort(found.begin(), found.end(), newestFirst);
    return found;
}

QString Backups::newestCopy(const QString &databasePath, const QString &secondFolder)
{
    const QList<Copy> all = copiesOf(databasePath, secondFolder);
    return all.isEmpty() ? QString() : all.first().path;
}

QStringList Backups::expired(const QList<Copy> &copies, const QDateTime &now)
{
    QList<Copy> rotated;
    for (const Copy &copy : copies)
        if (!copy.keptAtRestore)
            rotated << copy;
    std::sort(rotated.begin(), rotated.end(), newestFirst);
    const QDate today = now.date();
    QSet<QDate> daysKept;
    QStringList doomed;
    for (int i = 0; i < rotated.size(); ++i) {
        const QDate day = rotated.at(i).made.date();
        // Newest first, so the first copy met of a recent day is that day's newest.
        const bool recentDay = day <= today && day.daysTo(today) < KeepDays && !daysKept.contains(day);
        if (recentDay)
            daysKept.insert(day);
        if (i >= KeepNewest && !recentDay)
            doomed << rotated.at(i).path;
    }
    return doomed;
}

bool Backups::copyDatabase(const QString &source, const QString &password, const QString &target, QString *error)
{
    Connection from;
    Connection to;
    if (!from.open(source, password, false, error) || !to.open(target, password, true, error))
        return false;
    sqlite3_backup *backup = sqlite3_backup_init(to.db, "main", from.db, "main");
    if (!backup) {
        *error = to.message();
        return false;
    }
    // All pages in one step: one read transaction, so the copy is one consistent moment of the
    // database however the station writes meanwhile (WAL lets it write while we read).
    int rc = SQLITE_OK;
    for (int attempt = 0; attempt < 100; ++attempt) {
        rc = sqlite3_backup_step(backup, -1);
        if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
            break;
        sqlite3_sleep(50);
    }
    const int finish = sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE || finish != SQLITE_OK) {
        *error = to.message();
        return false;
    }
    // A copy is one self-contained file: no write-ahead log beside it on a stick or a share.
    if (sqlite3_exec(to.db, "PRAGMA journal_mode=DELETE;", nullptr, nullptr, nullptr) != SQLITE_OK) {
        *error = to.message();
        return false;
    }
    if (sqlite3_close(to.db) != SQLITE_OK) {
        *error = to.message();
        return false;
    }
    to.db = nullptr;
    return true;
}

bool Backups::check(const QString &path, const QString &password, QString *error)
{
    if (!QFileInfo(path).isFile()) {
        *error = Texts::BackupMissing.arg(QDir::toNativeSeparators(path));
        return false;
    }
    Connection db;
    if (!db.open(path, password, false, error))
        return false;
    sqlite3_stmt *stmt = nullptr;
    QString verdict;
    if (sqlite3_prepare_v2(db.db, "PRAGMA quick_check;", -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        verdict = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    else
        verdict = db.message();
    sqlite3_finalize(stmt);
    if (verdict != QLatin1String("ok")) {
        *error = QDir::toNativeSeparators(path) + QStringLiteral(": ") + verdict;
        return false;
    }
    return true;
}

bool Backups::keepBeforeRestore(QString *keptAs, QString *error)
{
    waitForIdle();
    keptAs->clear();
    QString source;
    QString password;
    if (!Engine::parseConnectionString(m_engine->connectionString(), &source, &password, nullptr)) {
        *error = Texts::BackupNoDatabase;
        return false;
    }
    const bool open = m_engine->isOpen();
    if (!open && !QFileInfo::exists(source))
        return true; // no file: nothing to keep
    const QString folder = foldersFor(source, QString()).first();
    if (!QDir().mkpath(folder)) {
        *error = Texts::BackupFailed.arg(QDir::toNativeSeparators(folder), Texts::BackupNoFolder);
        return false;
    }
    const QString target = newFileName(folder, source, Clock::now(), Texts::BackupKeptTail);
    const QString partial = target + Texts::BackupPartialTail;
    // An open database is copied online; one the station could not open (damaged, wrong password) is
    // kept byte for byte as it is, with its write-ahead log moved beside the kept file: that log
    // belongs to it, not to the copy that is about to take its place.
    bool copied = open ? copyDatabase(source, password, partial, error) : QFile::copy(source, partial);
    if (!copied && !open)
        *error = Texts::BackupNotKept.arg(QDir::toNativeSeparators(source));
    if (copied && !QFile::rename(partial, target)) {
        *error = Texts::BackupNotRenamed.arg(QDir::toNativeSeparators(target));
        copied = false;
    }
    if (!copied) {
        QFile::remove(partial);
        return false;
    }
    const QString wal = source + QStringLiteral("-wal");
    if (!open && QFileInfo::exists(wal) && !QFile::rename(wal, target + QStringLiteral("-wal"))) {
        *error = Texts::BackupNotRenamed.arg(QDir::toNativeSeparators(target + QStringLiteral("-wal")));
        return false;
    }
    *keptAs = target;
    Q_EMIT copiesChanged();
    return true;
}

bool Backups::putInPlace(const QString &copyPath, QString *error)
{
    QString database;
    QString password;
    if (!Engine::parseConnectionString(m_engine->connectionString(), &database, &password, error))
        return false;
    if (m_engine->isOpen()) {
        *error = Texts::BackupDatabaseStillOpen;
        return false;
    }
    if (!check(copyPath, password, error))
        return false;
    // The last connection to close removes the write-ahead log; one that is still there belongs to
    // another program, and a file put under it would not be what that log describes.
    if (QFileInfo::exists(database + QStringLiteral("-wal"))) {
        *error = Texts::BackupLogInUse.arg(QDir::toNativeSeparators(database + QStringLiteral("-wal")));
        return false;
    }
    QFile from(copyPath);
    if (!from.open(QIODevice::ReadOnly)) {
        *error = QDir::toNativeSeparators(copyPath) + QStringLiteral(": ") + from.errorString();
        return false;
    }
    // Written beside the database and renamed over it only when complete and on the disk.
    QSaveFile to(database);
    if (!to.open(QIODevice::WriteOnly)) {
        *error = QDir::toNativeSeparators(database) + QStringLiteral(": ") + to.errorString();
        return false;
    }
    while (!from.atEnd()) {
        const QByteArray chunk = from.read(1 << 20);
        if (chunk.isEmpty() && from.error() != QFileDevice::NoError) {
            *error = QDir::toNativeSeparators(copyPath) + QStringLiteral(": ") + from.errorString();
            to.cancelWriting();
            return false;
        }
        if (to.write(chunk) != chunk.size()) {
            *error = QDir::toNativeSeparators(database) + QStringLiteral(": ") + to.errorString();
            to.cancelWriting();
            return false;
        }
    }
    if (!to.commit()) {
        *error = QDir::toNativeSeparators(database) + QStringLiteral(": ") + to.errorString();
        return false;
    }
    Q_EMIT copiesChanged();
    return true;
}
