#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>

#include <array>
#include <functional>

class MemDataSet;
class StationData;

// Corrections of the race's runs, and the doubtful times held out of the rankings.
//
// The operator can give a run to another participant, void it, or restore a voided run; a time below
// its slide's shortest plausible time (Settings, MinIdő1 / MinIdő2) is not made a run at all but held
// as doubtful until the operator accepts it (it becomes a run) or rejects it (it is kept as voided).
//
// Nothing is lost: every change to the runs table Csúszás is written in one transaction with its row
// in the corrections table Javítások, which keeps the whole run (its id, moment, time, participant and
// slide), the old and the new participant and an optional reason. A voided run leaves Csúszás, so the
// ranking queries stay as they are; restoring it inserts it again under its own id. The corrections
// table only grows: a restore, an acceptance or a rejection is a row of its own that names the row it
// settles (Hivatkozás). Archiving gives the race's rows its race id; only rows without one can still
// be restored or settled.
//
// After each commit the runs, both rankings and the corrections are read again, and the current-runner
// record of the run's slide follows when it still shows that run, so the race page and the scoreboard
// show the corrected state at once.
class Corrections : public QObject
{
    Q_OBJECT
public:
    // A doubtful time waiting for the operator.
    struct Doubtful
    {
        int id = 0;          // its row in the corrections
        QString slide;       // "piros" or "sárga"
        int participant = 0;
        QDateTime time;      // race time
        QDateTime moment;    // when it was measured
    };

    explicit Corrections(StationData *data, QObject *parent = nullptr);

    // The operator's actions: each asks for confirmation through the dialog seam and reports a
    // failure in a message box. Reassigning and voiding act on the run on which CsuszasT stands,
    // restoring on the voided run on which JavitasokT stands.
    void reassignRun();
    void voidRun();
    void restoreRun();
    void acceptDoubtful(int id);
    void rejectDoubtful(int id);

    // The same without dialogs. Each is one transaction: false, with the message in *error and the
    // database and the data sets as they were, when anything fails.
    bool reassign(qint64 runId, int participantId, const QString &reason, QString *error);
    bool voidRun(qint64 runId, const QString &reason, QString *error);
    bool restore(int correctionId, const QString &reason, QString *error);
    bool accept(int doubtfulId, const QString &reason, QString *error);
    bool reject(int doubtfulId, const QString &reason, QString *error);

    // The lane cycle's hold for an accepted time: below the slide's minimum it is written here as
    // doubtful and true is returned. When it cannot be written it is left to be stored as a run.
    bool holdDoubtful(const QString &slide, int participantId, const QDateTime &time);
    // The slide's shortest plausible time in hundredths; 0 when none is set.
    int minimumHundredths(const QString &slide) const;

    // The doubtful times of the race being run that nobody has accepted or rejected, oldest first.
    QList<Doubtful> pendingDoubtful() const;
    // True when the correction is a voided run of the race being run that has not been restored.
    bool isRestorable(int correctionId) const;

    // The cycle has just stored this run: the slide's current-runner record shows it.
    void runShown(const QString &slide, qint64 runId);
    // Whether a slide is armed (its participant waits for the next time): its record then keeps its
    // participant when the run it shows is given to someone else.
    void setArmedQuery(std::function<bool(const QString &slide)> armed) { m_armed = std::move(armed); }

    // "7 Kiss Anna" for a participant id; a placeholder for none.
    QString participantText(const QVariant &participantId) const;

Q_SIGNALS:
    // A correction or a doubtful time has been written (the database has changed).
    void corrected();
    // The doubtful times waiting may have changed.
    void doubtfulChanged();
    void memoLine(const QString &line);

private:
    struct Row; // a run or a correction row as stored
    struct Shown
    {
        qint64 runId = -1;  // the run the slide's record shows
        int doubtfulId = -1; // or the doubtful time it shows
    };

    void settleDoubtful(int id, bool accepted);
    bool transaction(const std::function<bool(QString *)> &steps, QString *error);
    bool readRun(qint64 runId, Row *run, QString *error) const;
    bool readCorrection(int id, Row *row, QString *error) const;
    bool settledBy(int id, const QStringList &actions, bool *settled, QString *error) const;
    bool participantExists(const QVariant &participantId, QString *error) const;
    bool writeCorrection(const QString &action, const Row &run, const QVariant &runId, const QVariant &newParticipant,
                         const QString &reason, const QVariant &settles, QString *error);
    bool insertRun(const Row &run, qint64 *newId, QString *error);
    bool checkOpen(const Row &row, const QStringList &actions, const QStringList &settlingActions, QString *error) const;
    void reread(const QVariant &standOnRun);

    int slideIndex(const QString &slide) const;
    MemDataSet *record(int slide) const;
    bool recordShows(int slide, const QVariant &participant, const QVariant &time) const;
    void setRecord(int slide, const QVariant *participant, const QVariant *time);
    bool confirm(const QString &title, const QString &question, const QStringList &items, int *item, QString *reason);
    QString runText(const QString &slide, const QVariant &time, const QVariant &participant, const QVariant &moment) const;

    StationData *m_data;
    std::array<Shown, 2> m_shown;
    std::function<bool(const QString &slide)> m_armed;
};
