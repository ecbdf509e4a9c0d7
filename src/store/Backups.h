#pragma once

#include <QDateTime>
#include <QObject>
#include <QStringList>

class Engine;
class QThread;

// Encrypted copies of the station's database, made after every stored run, correction and archiving,
// so that a damaged disk or a wrong click never costs a race.
//
// A copy is SQLite's online backup of the whole database into a new file with the same password,
// made on a worker thread with connections of its own: the 50 ms cycle never waits for it. A copy
// goes to the folder "Mentés" beside the database and, when one is set, to a second folder (a USB
// stick, a network share). Each file is written under a temporary name and renamed when complete,
// so a half-written copy never looks like a copy. Requests that come while a copy runs make one more
// copy after it, however many they are.
//
// Rotation, after each copy and per folder: the newest KeepNewest copies stay, and so does the newest
// of each of the last KeepDays days (by the station's clock); older copies are deleted. Only files
// named as this class names them are ever touched; copies kept at a restore are never rotated.
//
// A failed copy is one line of the event memo (memoLine) and one line of the error log, without a
// message box: the race goes on.
class Backups : public QObject
{
    Q_OBJECT
public:
    struct Copy
    {
        QString path;
        QDateTime made;
        bool keptAtRestore = false; // the database as it was before a restore replaced it
    };

    static constexpr int KeepNewest = 50;
    static constexpr int KeepDays = 30;

    // `engine` is the station's connection: copies are made of the database it names (with its
    // password) while it is open. Each failed copy is a line of the error log and a memoLine.
    explicit Backups(Engine *engine, QObject *parent = nullptr);
    ~Backups() override; // waits for a running copy; no further copy starts

    void setSecondFolder(const QString &folder) { m_secondFolder = folder; }
    QString secondFolder() const { return m_secondFolder; }

    // Where the copies of the database at databasePath go: "Mentés" beside it, then the second folder.
    static QStringList foldersFor(const QString &databasePath, const QString &secondFolder);
    QStringList folders() const;

    // Asks for a copy: starts one now, or one more after the copy that is running.
    void request();
    bool isBusy() const { return m_thread != nullptr; }
    // Blocks until no copy runs (including the one requested behind it) and its results are reported.
    void waitForIdle();

    // Every copy of the current database in both folders, newest first.
    QList<Copy> copies() const;
    static QList<Copy> copiesIn(const QString &folder, const QString &databasePath);
    // The newest copy of the database at databasePath, or an empty text when there is none.
    static QString newestCopy(const QString &databasePath, const QString &secondFolder);
    // The copies that rotation deletes at `now` (copies kept at a restore are never among them).
    static QStringList expired(const QList<Copy> &copies, const QDateTime &now);

    // One online backup of source into a new file target, both with the password.
    static bool copyDatabase(const QString &source, const QString &password, const QString &target, QString *error);
    // Opens a copy with the password and checks it page by page.
    static bool check(const QString &path, const QString &password, QString *error);

    // The two steps of a restore around the station closing its data (see DatabaseRestore):
    // first the current database is kept as a copy of its own (never rotated; keptAs is left empty
    // when there is no database file at all) ...
    bool keepBeforeRestore(QString *keptAs, QString *error);
    // ... then, with the station's connection closed, the chosen copy takes the database's place
    // (written beside it and renamed over it). The copy itself stays where it is.
    bool putInPlace(const QString &copyPath, QString *error);

Q_SIGNALS:
    void copyMade(const QString &path);
    void memoLine(const QString &line);
    // The list of copies may have changed (a copy made, rotation, a restore).
    void copiesChanged();

private:
    struct Job
    {
        QString source;
        QString password;
        QStringList folders;
        QDateTime stamp;
    };
    struct Outcome
    {
        QStringList made;
        QStringList failures;
    };

    void start();
    void finished(QThread *thread);
    static Outcome runJob(const Job &job);
    static QString newFileName(const QString &folder, const QString &databasePath, const QDateTime &stamp,
                               const QString &tail);
    // Every copy of the database at databasePath in its folders, newest first.
    static QList<Copy> copiesOf(const QString &databasePath, const QString &secondFolder);

    Engine *m_engine;
    QString m_secondFolder;
    QThread *m_thread = nullptr;
    Outcome m_outcome; // written by the worker, read after it has ended
    bool m_again = false;
    bool m_closing = false;
};
