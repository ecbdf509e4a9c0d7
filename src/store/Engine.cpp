/*
 * Wraps one SQLite connection, held in m_db, behind the station's connection string. open() parses
 * that string, applies the key, reads the catalogue to prove the key, and only then keeps the
 * handle. Every statement goes through run(), which prepares, binds values converted by toSql,
 * steps, and collects rows through columnValue. Every failure also records its kind in
 * m_lastFailure through noteFailure, so callers can act on Busy, Full or ReadOnly. Date-times
 * travel as fixed-width text that parseStored reads back, and fromSql caches the results per
 * thread.
 */
#include "Engine.h"

#include "JetSql.h"
#include "Texts.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <sqlite3.h>
#include <unistd.h>

namespace {

// Fixed width with zero padding, so text comparison puts these values in time order and
// parseStored can read each field by its position.
const QString DateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");

// A prepared statement that finalizes itself on every path.
class Statement
{
public:
    // sqlite3_finalize accepts a null handle, so a statement whose prepare failed, or that held
    // only blanks, needs no check here.
    ~Statement() { sqlite3_finalize(handle); }
    sqlite3_stmt *handle = nullptr;
};

// Binds at a 1-based position. Because the value goes through toSql first, the switch only ever
// sees null, qlonglong, double, QByteArray or QString. On false, run reads the reason from the
// connection.
bool bindValue(sqlite3_stmt *stmt, int index, const QVariant &value)
{
    const QVariant v = Engine::toSql(value);
    if (v.isNull())
        return sqlite3_bind_null(stmt, index) == SQLITE_OK;
    switch (v.typeId()) {
    case QMetaType::LongLong:
        return sqlite3_bind_int64(stmt, index, v.toLongLong()) == SQLITE_OK;
    case QMetaType::Double:
        return sqlite3_bind_double(stmt, index, v.toDouble()) == SQLITE_OK;
    case QMetaType::QByteArray: {
        const QByteArray bytes = v.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once, which is required because `bytes`
        // is a local that is gone before the statement steps.
        return sqlite3_bind_blob(stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    default: {
        const QByteArray utf8 = v.toString().toUtf8();
        // Text also goes in as a copy: `utf8` dies at the end of this block, and the length is
        // given in bytes rather than characters.
        return sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    }
}

// Chooses by the storage class of this value in this row, not by the column's declared type.
// fromSql later turns it into the field's own type.
QVariant columnValue(sqlite3_stmt *stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, column));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, column)),
                                   sqlite3_column_bytes(stmt, column)));
    case SQLITE_NULL:
        return QVariant();
    default:
        // Reached for SQLITE_TEXT.
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)),
                                          sqlite3_column_bytes(stmt, column)));
    }
}

// "yyyy-MM-dd HH:mm:ss.zzz" read by position: QDateTime::fromString is far slower, and a ranking
// re-query reads hundreds of these on every stored run.
QDateTime parseStored(const QString &text)
{
    // Reads `length` digits starting at `from`. A non-digit clears *ok but the loop keeps going,
    // and the caller checks ok once after all seven fields. Example: ".045" read from position 1
    // for 3 digits gives 0, then 4, then 45.
    auto number = [&text](int from, int length, bool *ok) {
        int value = 0;
        for (int i = from; i < from + length; ++i) {
            const int digit = text.at(i).digitValue();
            if (digit < 0 || digit > 9)
                *ok = false;
            value = value * 10 + digit;
        }
        return value;
    };
    // A 'd' marks a digit position, and every other character must match exactly. The pattern has
    // 23 characters, so text without milliseconds fails the size check and falls through to the
    // ISO parse in fromSql.
    static const char layout[] = "dddd-dd-dd dd:dd:dd.ddd";
    if (text.size() != int(sizeof(layout)) - 1)
        return QDateTime();
    for (int i = 0; i < text.size(); ++i) {
        if (layout[i] != 'd' && text.at(i) != QLatin1Char(layout[i]))
            return QDateTime();
    }
    bool ok = true;
    const QDate date(number(0, 4, &ok), number(5, 2, &ok), number(8, 2, &ok));
    const QTime time(number(11, 2, &ok), number(14, 2, &ok), number(17, 2, &ok), number(20, 3, &ok));
    // Text can fit the layout yet name month 13 or hour 25. QDate and QTime then report invalid,
    // and the result is an invalid QDateTime, not a date that rolled over.
    if (!ok || !date.isValid() || !time.isValid())
        return QDateTime();
    // Built as local time, which is how dateTimeText wrote it.
    return QDateTime(date, time);
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

Engine::Engine(QObject *parent)
    : QObject(parent)
{
}

Engine::~Engine()
{
    close();
}

// Scans the text part by part. A key that repeats overwrites its earlier value, so the last one
// wins. Keys other than the two below are ignored.
bool Engine::parseConnectionString(const QString &connectionString, QString *dataSource, QString *password,
                                   QString *error)
{
    // "key=value" parts separated by ';'. A value that starts with a quote runs to its closing quote
    // (a doubled quote stands for one), so ';' inside it is part of the value: a database folder may
    // well have one in its name.
    const QString &s = connectionString;
    QString source;
    QString pw;
    qsizetype at = 0;
    while (at < s.size()) {
        const qsizetype eq = s.indexOf(QLatin1Char('='), at);
        const qsizetype semicolon = s.indexOf(QLatin1Char(';'), at);
        // Covers a part with no '=' before its ';': it is skipped. If no ';' follows either, the
        // rest of the string is dropped.
        if (eq < 0 || (semicolon >= 0 && semicolon < eq)) { // a part without a value
            if (semicolon < 0)
                break;
            at = semicolon + 1;
            continue;
        }
        // The key is trimmed here and compared without regard to case below, so " data source = x"
        // matches.
        const QString key = s.mid(at, eq - at).trimmed();
        qsizetype first = eq + 1;
        while (first < s.size() && s.at(first).isSpace())
            ++first;
        QString value;
        bool quoted = false;
        if (first < s.size() && (s.at(first) == QLatin1Char('"') || s.at(first) == QLatin1Char('\''))) {
            const QChar quote = s.at(first);
            qsizetype i = first + 1;
            // Example: 'It''s;x' yields It's;x, because the doubled quote becomes one quote and
            // the ';' stays inside the value. A quote that never closes fails the whole parse.
            for (;; ++i) {
                if (i >= s.size()) {
                    setError(error, Texts::ConnectionQuoteOpen.arg(key));
                    return false;
                }
                if (s.at(i) != quote) {
                    value += s.at(i);
                } else if (i + 1 < s.size() && s.at(i + 1) == quote) {
                    value += quote;
                    ++i;
                } else {
                    break;
                }
            }
            quoted = true;
            // Anything between the closing quote and the next ';' is thrown away, so Data
            // Source='a.db' junk gives a.db.
            const qsizetype next = s.indexOf(QLatin1Char(';'), i + 1);
            at = next < 0 ? s.size() : next + 1;
        } else {
            // The ';' found at the top of the loop lies after '=' here, because of the test above.
            // `at` may land one past the end, which ends the loop.
            const qsizetype end = semicolon < 0 ? s.size() : semicolon;
            value = s.mid(eq + 1, end - eq - 1);
            at = end + 1;
        }
        // Only an unquoted path is trimmed, so quotes keep leading or trailing spaces. The
        // password is never trimmed.
        if (key.compare(QLatin1String("Data Source"), Qt::CaseInsensitive) == 0)
            source = quoted ? value : value.trimmed();
        else if (key.compare(QLatin1String("Jet OLEDB:Database Password"), Qt::CaseInsensitive) == 0)
            pw = value;
    }
    // An empty source, including Data Source='' or a string with no such key, fails, and the
    // output pointers are left untouched.
    if (source.isEmpty()) {
        setError(error, Texts::EngineNoDataSource);
        return false;
    }
    if (dataSource)
        *dataSource = source;
    if (password)
        *password = pw;
    return true;
}

QString Engine::databasePath() const
{
    QString path;
    // No error pointer is needed: setError ignores null.
    return parseConnectionString(m_connectionString, &path, nullptr, nullptr) ? path : QString();
}

bool Engine::createDatabase(QString *error)
{
    QString path;
    QString password;
    if (!parseConnectionString(m_connectionString, &path, &password, error))
        return false;
    const QFileInfo info(path);
    if (!info.absoluteDir().exists()) {
        setError(error, Texts::EngineNoFolder + info.absolutePath());
        return false;
    }
    if (info.exists()) {
        setError(error, Texts::EngineAlreadyExists + path);
        return false;
    }
    sqlite3 *db = nullptr;
    // Create is allowed here only because the checks above ruled out an existing file.
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    const QByteArray key = password.toUtf8();
    if (rc == SQLITE_OK)
        rc = sqlite3_key(db, key.constData(), int(key.size()));
    // Switching to WAL writes the first page, so the file exists, encrypted, from here on.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL;", nullptr, nullptr, nullptr);
    QString text;
    if (rc != SQLITE_OK)
        text = db ? QString::fromUtf8(sqlite3_errmsg(db)) : Texts::EngineOutOfMemory;
    // sqlite3_close accepts null, so this also covers an open that failed to allocate.
    sqlite3_close(db);
    // The file must exist afterwards as well. The WAL switch above is what writes the first page.
    if (rc != SQLITE_OK || !QFileInfo::exists(path)) {
        setError(error, Texts::EngineCannotCreate.arg(path, text));
        return false;
    }
    return true;
}

bool Engine::open(QString *error)
{
    // An open engine is closed first, so a failed open always leaves the engine closed.
    close();
    // Parse and missing-file failures bypass noteFailure, so this value stands for them.
    m_lastFailure = Failure::Other; // until the file is open
    QString path;
    QString password;
    if (!parseConnectionString(m_connectionString, &path, &password, error))
        return false;
    if (!QFileInfo::exists(path)) {
        setError(error, Texts::EngineFileMissing.arg(path));
        return false;
    }
    sqlite3 *db = nullptr;
    // No create flag: a mistyped path must not produce a new empty database.
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    const QByteArray key = password.toUtf8();
    if (rc == SQLITE_OK)
        rc = sqlite3_key(db, key.constData(), int(key.size()));
    // The key is only tried when a page is read: read the catalogue now, so that a wrong password
    // or a damaged file fails here and not at the first table.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_busy_timeout(db, m_busyTimeoutMs);
    if (rc != SQLITE_OK) {
        // Prefers the connection's code, which may be an extended one; noteFailure reduces it to
        // its primary code.
        noteFailure(db ? sqlite3_errcode(db) : rc);
        QString text = db ? QString::fromUtf8(sqlite3_errmsg(db)) : Texts::EngineOutOfMemory;
        if (rc == SQLITE_NOTADB)
            text += Texts::EngineWrongPassword;
        sqlite3_close(db);
        setError(error, Texts::EngineCannotOpen.arg(path, text));
        return false;
    }
    // The handle is kept only after every step above succeeded. On any failure it was closed, and
    // m_db stays null.
    m_db = db;
    m_lastFailure = Failure::None;
    return true;
}

bool Engine::isReadOnly() const
{
    // sqlite3_db_readonly returns 1, 0, or -1 for an unknown schema name; only 1 counts as
    // read-only.
    return m_db && sqlite3_db_readonly(m_db, "main") == 1;
}

bool Engine::reopenIfWritable()
{
    // Opening derives the key anew, which takes a while: only when the system says the file can be
    // written (a write-protected file, medium or mount says no at once).
    if (!isReadOnly() || ::access(QFile::encodeName(databasePath()).constData(), W_OK) != 0)
        return false;
    // A separate engine performs the full open sequence. If it fails, or is read-only as well,
    // this engine keeps its own handle untouched.
    Engine writable;
    writable.setConnectionString(m_connectionString);
    writable.setBusyTimeout(m_busyTimeoutMs);
    if (!writable.open(nullptr) || writable.isReadOnly())
        return false;
    // The data sets hold their rows themselves; they only need a handle that takes their writes.
    std::swap(m_db, writable.m_db);
    // After the swap, `writable` holds the old read-only handle, and its destructor closes that
    // handle when this function returns.
    return true;
}

void Engine::setBusyTimeout(int milliseconds)
{
    // Stored even while closed, because open() applies it to each new handle.
    m_busyTimeoutMs = milliseconds;
    if (m_db)
        sqlite3_busy_timeout(m_db, milliseconds);
}

Engine::ShortWait::ShortWait(Engine *engine, int milliseconds)
    : m_engine(engine)
    , m_previous(engine->busyTimeout())
{
    // Only lowers the timeout. Example: previous 5000 and a request of 50 means 50 until the scope
    // ends. A request of 10000 leaves 5000 in place.
    if (milliseconds < m_previous)
        m_engine->setBusyTimeout(milliseconds);
}

Engine::ShortWait::~ShortWait()
{
    // Restores unconditionally, which also overwrites any change made inside the scope.
    m_engine->setBusyTimeout(m_previous);
}

void Engine::close()
{
    if (m_db) {
        sqlite3_close(m_db);
        // Cleared so that a second close, or the destructor after close, does nothing.
        m_db = nullptr;
    }
}

bool Engine::tableNames(QStringList *names, QString *error)
{
    Result result;
    // ESCAPE makes the '_' literal, so only names starting with "sqlite_" are excluded. Like
    // columnNames, this goes straight to run, without the Jet translation or the signal.
    if (!run(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\\_%' "
                            "ESCAPE '\\' ORDER BY rowid"),
             {}, &result, error))
        return false;
    names->clear();
    for (const QVariantList &row : std::as_const(result.rows))
        names->append(row.value(0).toString());
    return true;
}

bool Engine::columnNames(const QString &table, QStringList *names, QString *error)
{
    Result result;
    // LIMIT 0 reads no rows, but run fills the column names from the prepared statement, so this
    // works on an empty table too.
    if (!run(QStringLiteral("SELECT * FROM [") + table + QStringLiteral("] LIMIT 0"), {}, &result, error))
        return false;
    *names = result.columns;
    return true;
}

bool Engine::execute(const QString &statement, QString *error, const QVariantList &values)
{
    // Emitted before translation and before running, so a failing statement is still reported.
    // query() emits nothing.
    Q_EMIT statementExecuted(statement);
    return run(JetSql::toSqlite(statement), values, nullptr, error);
}

bool Engine::query(const QString &statement, const QVariantList &values, Result *result, QString *error)
{
    return run(JetSql::toSqlite(statement), values, result, error);
}

int Engine::changes() const
{
    return m_db ? sqlite3_changes(m_db) : 0;
}

qint64 Engine::lastInsertId() const
{
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

bool Engine::begin(QString *error)
{
    // IMMEDIATE takes the write lock at once. Another program's lock therefore shows here, after
    // the busy timeout, rather than at the first write.
    return run(QStringLiteral("BEGIN IMMEDIATE"), {}, nullptr, error);
}

bool Engine::commit(QString *error)
{
    return run(QStringLiteral("COMMIT"), {}, nullptr, error);
}

bool Engine::rollback(QString *error)
{
    // Nothing to undo when the failure that brought us here has already rolled everything back.
    if (m_db && !inTransaction())
        return true;
    return run(QStringLiteral("ROLLBACK"), {}, nullptr, error);
}

bool Engine::inTransaction() const
{
    // Autocommit is off exactly while a transaction is open.
    return m_db && sqlite3_get_autocommit(m_db) == 0;
}

QVariant Engine::toSql(const QVariant &value)
{
    // Null and invalid values both become an invalid QVariant, which bindValue binds as SQL NULL.
    if (value.isNull() || !value.isValid())
        return QVariant();
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return dateTimeText(value.toDateTime());
    case QMetaType::QDate:
        // A date alone is stored as midnight, and a time alone as that time on the fixed day in
        // the code. Both keep the common text layout.
        return dateTimeText(QDateTime(value.toDate(), QTime(0, 0)));
    case QMetaType::QTime:
        return dateTimeText(QDateTime(QDate(1899, 12, 30), value.toTime()));
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        // Every integer kind, and bool as 0 or 1, becomes qlonglong, so bindValue only needs its
        // int64 case.
        return QVariant(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return QVariant(value.toDouble());
    case QMetaType::QByteArray:
        return value;
    default:
        return QVariant(value.toString());
    }
}

QVariant Engine::fromSql(const QVariant &stored, FieldType type)
{
    if (stored.isNull() || !stored.isValid())
        return QVariant();
    switch (type) {
    case FieldType::AutoInc:
    case FieldType::Integer: {
        bool ok = false;
        // Text that is not a number fails toInt, so "abc" reads as empty rather than 0.
        const int value = stored.toInt(&ok);
        return ok ? QVariant(value) : QVariant(); // text in a number column reads as empty, not as 0
    }
    case FieldType::Boolean:
        return QVariant(stored.toLongLong() != 0);
    case FieldType::Float:
        return QVariant(stored.toDouble());
    case FieldType::DateTime: {
        const QString text = stored.toString();
        // Building a local date-time asks the time-zone rules each time, which is slow; a ranking
        // re-query reads the same few hundred values again and again, so remember them.
        thread_local QHash<QString, QDateTime> known;
        const auto hit = known.constFind(text);
        if (hit != known.constEnd())
            return QVariant(*hit);
        QDateTime dt = parseStored(text);
        if (!dt.isValid())
            dt = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!dt.isValid())
            return QVariant();
        // The cache is emptied completely at 100000 entries, which bounds its memory without
        // tracking age.
        if (known.size() >= 100000)
            known.clear();
        known.insert(text, dt);
        return QVariant(dt);
    }
    case FieldType::Text:
    case FieldType::Memo:
        return QVariant(stored.toString());
    }
    // Reached only for a FieldType value not listed in the switch; the stored value is returned
    // unconverted.
    return stored;
}

QString Engine::dateTimeText(const QDateTime &dateTime)
{
    // An invalid date-time becomes an empty string rather than formatted garbage.
    return dateTime.isValid() ? dateTime.toString(DateTimeFormat) : QString();
}

// Steps run in order: open check, prepare, bind, column names, then step until done. Only the
// first statement in the text is prepared. Surplus values fail to bind, and parameters without a
// value stay NULL.
bool Engine::run(const QString &statement, const QVariantList &values, Result *result, QString *error)
{
    if (!m_db) {
        m_lastFailure = Failure::Other;
        setError(error, Texts::EngineNotOpen);
        return false;
    }
    const QByteArray sql = statement.toUtf8();
    Statement stmt;
    if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &stmt.handle, nullptr) != SQLITE_OK) {
        noteFailure(sqlite3_errcode(m_db));
        setError(error, message());
        return false;
    }
    // Prepare succeeds with a null handle when the text holds no statement.
    if (!stmt.handle) { // only blanks or a comment
        m_lastFailure = Failure::Other;
        setError(error, Texts::EngineEmptyStatement);
        return false;
    }
    for (int i = 0; i < values.size(); ++i) {
        if (!bindValue(stmt.handle, i + 1, values.at(i))) {
            noteFailure(sqlite3_errcode(m_db));
            setError(error, message());
            return false;
        }
    }
    const int columns = sqlite3_column_count(stmt.handle);
    if (result) {
        // Cleared even when stepping fails later, so on false the result may hold the rows read
        // before the failure.
        result->columns.clear();
        result->rows.clear();
        for (int c = 0; c < columns; ++c)
            result->columns << QString::fromUtf8(sqlite3_column_name(stmt.handle, c));
    }
    for (;;) {
        const int rc = sqlite3_step(stmt.handle);
        if (rc == SQLITE_DONE) {
            // Success resets the failure kind, so lastFailure() describes only the last operation.
            m_lastFailure = Failure::None;
            return true;
        }
        if (rc != SQLITE_ROW) {
            noteFailure(rc);
            setError(error, message());
            return false;
        }
        if (result) {
            QVariantList row;
            row.reserve(columns);
            for (int c = 0; c < columns; ++c)
                row << columnValue(stmt.handle, c);
            result->rows << row;
        }
    }
}

void Engine::noteFailure(int resultCode)
{
    // Extended codes keep their primary code in the low byte, so an I/O-error variant such as a
    // failed write still maps to Io.
    switch (resultCode & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        m_lastFailure = Failure::Busy;
        break;
    case SQLITE_FULL:
        m_lastFailure = Failure::Full;
        break;
    case SQLITE_READONLY:
        m_lastFailure = Failure::ReadOnly;
        break;
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
        m_lastFailure = Failure::Io;
        break;
    default:
        m_lastFailure = Failure::Other;
        break;
    }
}

QString Engine::message() const
{
    // The text belongs to the connection's most recent failure, which is why each caller reads it
    // immediately after noteFailure.
    return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString();
}
