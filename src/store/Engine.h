#pragma once

#include "Field.h"

#include <QObject>
#include <QStringList>
#include <QVariant>

struct sqlite3;

// The station's database engine: one encrypted SQLite (SQLCipher) file reached through the
// connection string the station has always used ("Provider=...;Data Source=<path>;Jet OLEDB:Database
// Password=<password>"). It is the only code that speaks SQL to the library. Every statement passes
// through the Jet translation (JetSql) on its way in, so callers write the station's own spelling;
// generated statements quote names with [brackets], which both spellings understand.
//
// Failures are values: each operation returns false and leaves the engine's message in *error.
// Date-times are stored as text "yyyy-MM-dd HH:mm:ss.zzz" so that MIN and ORDER BY order them and
// milliseconds survive; they come back as text and are turned into QDateTime by field type
// (fromSql). The file runs in WAL mode with full synchronisation: a posted row survives a crash.
class Engine : public QObject
{
    Q_OBJECT
public:
    // Column names and rows of a query; values as SQLite returns them.
    struct Result
    {
        QStringList columns;
        QList<QVariantList> rows;
    };

    explicit Engine(QObject *parent = nullptr);
    ~Engine() override;

    // Why the last operation failed, as far as the station acts on it.
    enum class Failure { None, Busy, Full, ReadOnly, Io, Other };

    // How long a statement waits for another program's lock before it gives up.
    static constexpr int DefaultBusyTimeoutMs = 5000;

    // Reads the data source and the password out of a connection string. A value may be quoted
    // ("..." or '...', the quote doubled inside), so a path with ';' in it stays whole.
    static bool parseConnectionString(const QString &connectionString, QString *dataSource, QString *password,
                                      QString *error);

    void setConnectionString(const QString &connectionString) { m_connectionString = connectionString; }
    QString connectionString() const { return m_connectionString; }
    // The data source of the connection string (empty when it names none).
    QString databasePath() const;

    // The catalog step: a new, empty, encrypted database file at the connection string's path.
    // Fails when the folder is missing or a file is already there.
    bool createDatabase(QString *error);

    bool open(QString *error);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    // True when the open file cannot be written (a write-protected file or medium): reads work,
    // every write fails.
    bool isReadOnly() const;
    // For a connection that opened read-only: when the file can be written now, the connection
    // continues on a writable handle (true). Otherwise, or on any failure, nothing changes.
    bool reopenIfWritable();

    // Applies at once when open, and to every later open.
    void setBusyTimeout(int milliseconds);
    int busyTimeout() const { return m_busyTimeoutMs; }

    // Lowers the busy timeout for one scope and puts the previous one back at its end: the 50 ms
    // cycle stores a run this way, so another program's lock costs it a moment, not seconds.
    class ShortWait
    {
    public:
        ShortWait(Engine *engine, int milliseconds);
        ~ShortWait();
        ShortWait(const ShortWait &) = delete;
        ShortWait &operator=(const ShortWait &) = delete;

    private:
        Engine *m_engine;
        int m_previous;
    };

    // Names of the user tables (no sqlite_ tables).
    bool tableNames(QStringList *names, QString *error);
    // Names of the actual columns of a table.
    bool columnNames(const QString &table, QStringList *names, QString *error);

    // Runs one statement at once; its result rows are ignored.
    bool execute(const QString &statement, QString *error, const QVariantList &values = {});
    // Runs a query with bound values (positional '?').
    bool query(const QString &statement, const QVariantList &values, Result *result, QString *error);
    // Rows changed by the last statement, and the key of the last inserted row.
    int changes() const;
    qint64 lastInsertId() const;

    // All-or-nothing sequences. A failed write may already have ended the transaction (SQLite rolls
    // back by itself on a full disk or an I/O error); rollback() then has nothing left to do and
    // succeeds, so a caller never reports a second, misleading failure after the real one.
    bool begin(QString *error);
    bool commit(QString *error);
    bool rollback(QString *error);
    bool inTransaction() const;

    // What kind of failure the last failed operation was (None after a success).
    Failure lastFailure() const { return m_lastFailure; }

    // Value conversion at the boundary: what SQLite stores for a value, and what a stored value is
    // for a field of a given type.
    static QVariant toSql(const QVariant &value);
    static QVariant fromSql(const QVariant &stored, FieldType type);
    static QString dateTimeText(const QDateTime &dateTime);

Q_SIGNALS:
    // Every statement as the caller built it (Jet spelling), before it runs. Lets tests and
    // diagnostics see exactly what the station asked for.
    void statementExecuted(const QString &statement);

private:
    bool run(const QString &statement, const QVariantList &values, Result *result, QString *error);
    QString message() const;
    void noteFailure(int resultCode);

    QString m_connectionString;
    sqlite3 *m_db = nullptr;
    int m_busyTimeoutMs = DefaultBusyTimeoutMs;
    Failure m_lastFailure = Failure::None;
};
