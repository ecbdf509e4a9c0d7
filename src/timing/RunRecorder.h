#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

class StationData;

// Stores the runs the lane cycle takes, and never drops one. The PLC has already been told that a
// taken run was taken (its slide must not block), so when the database refuses the run (another
// program holds the lock, the disk is full, the file is read-only) the recorder holds it: it keeps
// it in memory, writes it to a plain journal file beside the database, and tries again every
// RetryIntervalMs, off the cycle's tick, until the database takes it. A held run is stored with its
// own moment of acceptance, so it ranks and reads exactly as if it had been stored at once.
//
// Storing never waits more than QuickWaitMs for another program's lock: the tick that takes a run,
// and every retry, runs on the user-interface thread.
//
// The journal ("<database>.pending.txt") lists every run held since it was last empty, one per line;
// it is removed once every held run is stored. Runs left in it by a process that ended while they
// were held are held again at the next start (recover()) and stored once: a run the database
// already has (same moment, slide, participant and time) is not stored again.
class RunRecorder : public QObject
{
    Q_OBJECT
public:
    static constexpr int QuickWaitMs = 20;
    static constexpr int RetryIntervalMs = 500;

    // A run the database has not taken yet.
    struct HeldRun
    {
        QString slide; // as the runs table stores it: "piros" or "sárga"
        int participantId = 0;
        QDateTime time;       // the race time
        QDateTime acceptedAt; // the moment the cycle took it
        QString startNumber;  // shown beside the name (looked up when taken)
        QString name;
        QString reason;         // why the database refused it, at the last attempt
        bool journaled = false; // its line is in the journal file
    };

    explicit RunRecorder(StationData *data, QObject *parent = nullptr);

    // A run the PLC has been told was taken. Stored at once when nothing is held and the database
    // takes it; otherwise held behind the runs already held, which keep their order.
    void take(const QString &slide, int participantId, const QDateTime &time, const QDateTime &acceptedAt);
    // Tries to store the held runs, oldest first, up to the first refusal.
    void retry();
    // Holds the runs an earlier process left in the journal, and tries to store them.
    void recover();
    // The station is closing: one more try, then, with runs still held, a question to the operator
    // when `askOperator` (false when nobody may be asked) and an error-log line naming what is left
    // for the next start. Returns false when the operator chose to stay.
    bool mayClose(bool askOperator);

    const QList<HeldRun> &held() const { return m_held; }
    // Beside the database: its path + ".pending.txt"; empty without a database path.
    QString journalFile() const;
    // Why the journal could not be written, while it cannot (empty otherwise).
    QString journalError() const { return m_journalError; }

    // Texts of a held run as the race page, the memo and the close question show it.
    static QString slideText(const HeldRun &run);
    static QString participantText(const HeldRun &run);
    static QString timeText(const HeldRun &run);

Q_SIGNALS:
    // A run row has been committed (at once or later): the slide's text and the row's id.
    void stored(const QString &slide, qint64 csuszasId);
    // Runs were held, stored or re-tried: the notice follows.
    void heldChanged();
    void memoLine(const QString &line);

private:
    enum class Outcome { Stored, AlreadyStored, Refused };

    Outcome store(HeldRun &run, bool checkStored);
    void hold(HeldRun run);
    void writeJournal(HeldRun &run);
    void journalEmptied();
    void unreadable(const QString &what);
    QString refusal() const;
    QString closeQuestion() const;

    StationData *m_data;
    QList<HeldRun> m_held;
    QTimer m_retry;
    QString m_journalError;
    bool m_keepJournal = false; // it holds lines that could not be read back: never removed
    bool m_retrying = false;
};
