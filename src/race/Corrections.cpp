/*
 * Carries out the operator's corrections of runs: reassigning a run to another participant,
 * voiding it, restoring a voided or rejected run, and accepting or rejecting a doubtful time that
 * was held because it was under the slide's minimum. Each operator action reads the current row,
 * asks for a reason (and a choice, when there is one) through confirm, and calls the matching
 * correction method. That method does its database steps in one transaction and writes a Javítások
 * row whose Hivatkozás names any row it settles. After a commit, the data sets are re-read and the
 * slide's current-runner record (Mem1T or Mem2T) is adjusted if it still shows the affected time.
 * Then corrected() is emitted. m_shown holds, per slide, the run id or doubtful id that record
 * shows; runShown and holdDoubtful set it.
 */
#include "Corrections.h"

#include "Clock.h"
#include "Dialogs.h"
#include "RaceTexts.h"
#include "RaceTime.h"
#include "StationData.h"
#include "Texts.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace C = Texts::Corrections;

namespace {

const QString RunIdField = QStringLiteral("CsuszasID");
const QString ParticipantField = QStringLiteral("CsuszoID");

// Stored date-times come back from the engine as text; as values they are date-times.
QVariant dateTime(const QVariant &stored)
{
    // Used wherever a stored time is compared with the time a current-runner record shows.
    return Engine::fromSql(stored, FieldType::DateTime);
}

QVariant orNull(const QString &text)
{
    // An empty reason is stored as NULL in Indok.
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// Treats a null participant id as 0, so "no participant" compares equal whether it is stored as
// NULL or as 0.
int participantOf(const QVariant &id)
{
    return id.isNull() ? 0 : id.toInt();
}

} // namespace

// A run, or a correction row with the run it keeps, as the database holds it (date-times as stored).
struct Corrections::Row
{
    // A run's CsuszasID (readRun) or a correction's JavitasID (readCorrection).
    QVariant id;
    // Empty for a run read from Csúszás.
    QString action;
    // For a run, the same as id. For a correction row, its CsuszasID, which is null in doubtful
    // and reject rows.
    QVariant runId;
    // The moment the run happened (Időpont of the run, CsúszásIdőpont of a correction).
    QVariant moment;
    QVariant time;
    QVariant participant; // the run's participant (the old one in a correction row)
    QVariant slide;
    // Null for a run. For a correction, its VersenyID, which is set once the race is archived.
    QVariant raceId;
};

Corrections::Corrections(StationData *data, QObject *parent)
    : QObject(parent)
    , m_data(data)
{
    // Whatever re-reads the corrections (a correction, archiving, a restored database) may change
    // which doubtful times wait.
    connect(m_data->JavitasokT, &DataSet::rowsReset, this, &Corrections::doubtfulChanged);
    connect(m_data->JavitasokT, &DataSet::lookupsChanged, this, &Corrections::doubtfulChanged); // a name edited
}

// --- the operator's actions ---------------------------------------------------------------------

void Corrections::reassignRun()
{
    // Works on the current row of CsuszasT.
    DataSet *runs = m_data->CsuszasT;
    const QVariant runId = runs->value(RunIdField);
    if (runId.isNull()) {
        Dialogs::instance().message(RaceTexts::NoRunSelected);
        return;
    }
    // 0 when the run has no participant, in which case every participant is offered.
    const int current = participantOf(runs->value(ParticipantField));
    // Every other participant, by start number.
    DataSet *participants = m_data->CsuszokT;
    const int idField = participants->fieldIndex(ParticipantField);
    const int numberField = participants->fieldIndex(QStringLiteral("Rajtszám"));
    // Pairs sort by start number first and by id on equal numbers, and items keeps that order, so
    // the chosen index maps straight into others.
    QList<std::pair<int, int>> others; // start number, id
    for (int row = 0; row < participants->recordCount(); ++row) {
        const int id = participants->valueAt(row, idField).toInt();
        if (id != current)
            others.append({participants->valueAt(row, numberField).toInt(), id});
    }
    if (others.isEmpty()) {
        Dialogs::instance().message(RaceTexts::NoOtherParticipant);
        return;
    }
    std::sort(others.begin(), others.end());
    QStringList items;
    for (const auto &other : std::as_const(others))
        items << participantText(other.second);
    const QString run = runText(runs->value(QStringLiteral("Lejtra")).toString(), runs->value(QStringLiteral("Idő")),
                                current, runs->value(QStringLiteral("Időpont")));
    int item = 0;
    QString reason;
    if (!confirm(RaceTexts::ReassignTitle, RaceTexts::ReassignQuestion.arg(run), items, &item, &reason))
        return;
    QString error;
    // confirm has already checked that item is within others.
    if (!reassign(runId.toLongLong(), others.at(item).second, reason, &error))
        Dialogs::instance().message(RaceTexts::CorrectionFailed.arg(error));
}

void Corrections::voidRun()
{
    DataSet *runs = m_data->CsuszasT;
    const QVariant runId = runs->value(RunIdField);
    if (runId.isNull()) {
        Dialogs::instance().message(RaceTexts::NoRunSelected);
        return;
    }
    const QString run = runText(runs->value(QStringLiteral("Lejtra")).toString(), runs->value(QStringLiteral("Idő")),
                                runs->value(ParticipantField), runs->value(QStringLiteral("Időpont")));
    QString reason;
    if (!confirm(RaceTexts::VoidTitle, RaceTexts::VoidQuestion.arg(run), {}, nullptr, &reason))
        return;
    QString error;
    if (!voidRun(runId.toLongLong(), reason, &error))
        Dialogs::instance().message(RaceTexts::CorrectionFailed.arg(error));
}

// Works on the current row of JavitasokT. isRestorable checks only the loaded list, and restore
// checks the database again inside its transaction.
void Corrections::restoreRun()
{
    DataSet *list = m_data->JavitasokT;
    const QVariant id = list->value(C::Id);
    if (id.isNull() || !isRestorable(id.toInt())) {
        Dialogs::instance().message(RaceTexts::NotRestorable);
        return;
    }
    const QString run = runText(list->value(C::Slide).toString(), list->value(C::Time), list->value(C::OldParticipant),
                                list->value(C::RunMoment));
    QString reason;
    if (!confirm(RaceTexts::RestoreTitle, RaceTexts::RestoreQuestion.arg(run), {}, nullptr, &reason))
        return;
    QString error;
    if (!restore(id.toInt(), reason, &error))
        Dialogs::instance().message(RaceTexts::CorrectionFailed.arg(error));
}

void Corrections::acceptDoubtful(int id)
{
    settleDoubtful(id, true);
}

void Corrections::rejectDoubtful(int id)
{
    settleDoubtful(id, false);
}

// Finds the id among the pending doubtful times. An id that is no longer pending (already settled,
// or unknown) does nothing and shows no message.
void Corrections::settleDoubtful(int id, bool accepted)
{
    for (const Doubtful &d : pendingDoubtful()) {
        if (d.id != id)
            continue;
        const QString run = runText(d.slide, d.time, d.participant, d.moment);
        QString reason;
        if (!confirm(accepted ? RaceTexts::AcceptTitle : RaceTexts::RejectTitle,
                     (accepted ? RaceTexts::AcceptQuestion : RaceTexts::RejectQuestion).arg(run), {}, nullptr, &reason))
            return;
        QString error;
        if (!(accepted ? accept(id, reason, &error) : reject(id, reason, &error)))
            Dialogs::instance().message(RaceTexts::CorrectionFailed.arg(error));
        return;
    }
}

// A null item means no choice is asked. When items are offered, a cancelled dialog or an index
// outside them returns false. The trimmed reason may be empty, and it is then stored as NULL.
bool Corrections::confirm(const QString &title, const QString &question, const QStringList &items, int *item,
                          QString *reason)
{
    Dialogs::ChoiceRequest request;
    request.title = title;
    request.text = question;
    request.items = items;
    request.askReason = true;
    const Dialogs::Choice choice = Dialogs::instance().confirmChoice(request);
    if (!choice.accepted || (item && (choice.item < 0 || choice.item >= items.size())))
        return false;
    if (item)
        *item = choice.item;
    *reason = choice.reason.trimmed();
    return true;
}

// --- the corrections themselves --------------------------------------------------------------------

bool Corrections::reassign(qint64 runId, int participantId, const QString &reason, QString *error)
{
    // Filled inside the transaction and used after the commit, where it still holds the old
    // participant, for the record update.
    Row run;
    const bool done = transaction(
        [&](QString *e) {
            if (!readRun(runId, &run, e))
                return false;
            // Compared through participantOf, so moving a run without a participant to "nobody"
            // (0) is refused as well.
            if (participantOf(run.participant) == participantId) {
                *e = RaceTexts::SameParticipant;
                return false;
            }
            if (!participantExists(participantId, e))
                return false;
            // The run is changed and logged in the same transaction. The old participant goes to
            // RégiCsuszoID and the new one to ÚjCsuszoID.
            return m_data->Connection->execute(QStringLiteral("UPDATE Csúszás SET CsuszoID = ? WHERE CsuszasID = ?"), e,
                                               {participantId, runId})
                   && writeCorrection(RaceTexts::ActionReassign, run, runId, participantId, reason, {}, e);
        },
        error);
    if (!done)
        return false;
    reread(runId);
    // The slide's record showed the run for its old participant: it shows it for the new one, or, when
    // the slide is already armed for its participant's next run, no longer shows that time.
    const int slide = slideIndex(run.slide.toString());
    // The record is touched only if m_shown says it shows this run and it still shows the old
    // participant with the same time.
    if (slide >= 0 && m_shown[slide].runId == runId && recordShows(slide, run.participant, dateTime(run.time))) {
        const QVariant none;
        const QVariant newParticipant(participantId);
        // Without an m_armed callback, the record is always switched to the new participant.
        if (m_armed && m_armed(run.slide.toString()))
            setRecord(slide, nullptr, &none);
        else
            setRecord(slide, &newParticipant, nullptr);
    }
    Q_EMIT corrected();
    return true;
}

bool Corrections::voidRun(qint64 runId, const QString &reason, QString *error)
{
    Row run;
    // The voided row disappears from CsuszasT, so the position is kept by row number. For example,
    // standing on row 4 of 5 and voiding moves to min(4, 3) = 3.
    const int standOn = m_data->CsuszasT->recNo();
    const bool done = transaction(
        [&](QString *e) {
            if (!readRun(runId, &run, e))
                return false;
            Engine *db = m_data->Connection;
            // The correction row keeps the run's id, moment, time, participant and slide, which is
            // everything restore needs to insert it again.
            return db->execute(QStringLiteral("DELETE FROM Csúszás WHERE CsuszasID = ?"), e, {runId})
                   && writeCorrection(RaceTexts::ActionVoid, run, runId, {}, reason, {}, e);
        },
        error);
    if (!done)
        return false;
    reread({});
    m_data->CsuszasT->moveTo(std::min(standOn, m_data->CsuszasT->recordCount() - 1));
    const int slide = slideIndex(run.slide.toString());
    if (slide >= 0 && m_shown[slide].runId == runId && recordShows(slide, run.participant, dateTime(run.time))) {
        const QVariant none;
        setRecord(slide, nullptr, &none); // the record keeps the run's id: a restore brings the time back
    }
    Q_EMIT corrected();
    return true;
}

bool Corrections::restore(int correctionId, const QString &reason, QString *error)
{
    Row voided;
    qint64 runId = 0;
    const bool done = transaction(
        [&](QString *e) {
            // checkOpen admits only Void and Reject rows of an unarchived race that no Restore row
            // settles yet. The participant must still exist before the run is inserted again.
            return readCorrection(correctionId, &voided, e)
                   && checkOpen(voided, {RaceTexts::ActionVoid, RaceTexts::ActionReject}, {RaceTexts::ActionRestore}, e)
                   && participantExists(voided.participant, e) && insertRun(voided, &runId, e)
                   && writeCorrection(RaceTexts::ActionRestore, voided, runId, {}, reason, correctionId, e);
        },
        error);
    if (!done)
        return false;
    reread(runId);
    // A voided run that the slide's record showed comes back into it, if nothing else is shown there.
    const int slide = slideIndex(voided.slide.toString());
    // A restored rejection has a null runId, so only a voided run whose id m_shown still holds
    // comes back. The null time requires the record's time to be empty, as voiding left it.
    if (slide >= 0 && !voided.runId.isNull() && m_shown[slide].runId == voided.runId.toLongLong()
        && recordShows(slide, voided.participant, QVariant())) {
        const QVariant time = dateTime(voided.time);
        setRecord(slide, nullptr, &time);
    }
    Q_EMIT corrected();
    return true;
}

bool Corrections::accept(int doubtfulId, const QString &reason, QString *error)
{
    Row doubtful;
    qint64 runId = 0;
    const bool done = transaction(
        [&](QString *e) {
            // A doubtful row that is neither accepted nor rejected becomes a real run, with a new
            // id because the doubtful row has no CsuszasID.
            return readCorrection(doubtfulId, &doubtful, e)
                   && checkOpen(doubtful, {RaceTexts::ActionDoubtful}, {RaceTexts::ActionAccept, RaceTexts::ActionReject}, e)
                   && participantExists(doubtful.participant, e) && insertRun(doubtful, &runId, e)
                   && writeCorrection(RaceTexts::ActionAccept, doubtful, runId, {}, reason, doubtfulId, e);
        },
        error);
    if (!done)
        return false;
    reread(runId);
    // The record that shows the doubtful time now shows this run.
    const int slide = slideIndex(doubtful.slide.toString());
    // The record already shows this time; from now on m_shown points at the run, so later
    // corrections of the run reach the record.
    if (slide >= 0 && m_shown[slide].doubtfulId == doubtfulId)
        m_shown[slide] = Shown{runId, -1};
    Q_EMIT corrected();
    return true;
}

bool Corrections::reject(int doubtfulId, const QString &reason, QString *error)
{
    Row doubtful;
    const bool done = transaction(
        [&](QString *e) {
            // No run is written. The Reject row has a null CsuszasID and refers to the doubtful
            // row through Hivatkozás.
            return readCorrection(doubtfulId, &doubtful, e)
                   && checkOpen(doubtful, {RaceTexts::ActionDoubtful}, {RaceTexts::ActionAccept, RaceTexts::ActionReject}, e)
                   && writeCorrection(RaceTexts::ActionReject, doubtful, {}, {}, reason, doubtfulId, e);
        },
        error);
    if (!done)
        return false;
    reread({});
    const int slide = slideIndex(doubtful.slide.toString());
    if (slide >= 0 && m_shown[slide].doubtfulId == doubtfulId && recordShows(slide, doubtful.participant, dateTime(doubtful.time))) {
        const QVariant none;
        setRecord(slide, nullptr, &none);
        // The record no longer shows anything tracked, so later corrections leave it alone.
        m_shown[slide] = Shown{};
    }
    Q_EMIT corrected();
    return true;
}

bool Corrections::holdDoubtful(const QString &slide, int participantId, const QDateTime &time)
{
    const int minimum = minimumHundredths(slide);
    // No minimum (0 or less) holds nothing. The minimum is in hundredths and the time is compared
    // in milliseconds: with 2500 hundredths the limit is 25000 ms, so 24.99 s (24990 ms) is held
    // and 25.00 s is not.
    if (minimum <= 0 || RaceTime::toMilliseconds(time) >= qint64(minimum) * 10)
        return false;
    Row run;
    // Both values are stored as text, in the same form as the columns of a run.
    run.moment = Engine::dateTimeText(Clock::now());
    run.time = Engine::dateTimeText(time);
    run.participant = participantId;
    run.slide = slide;
    // One row, written by itself: it is all the doubtful time needs to be kept.
    QString error;
    // Written outside any transaction, and a failure goes to the memo instead of a dialog. A false
    // return here means the same as "not held".
    if (!writeCorrection(RaceTexts::ActionDoubtful, run, {}, {}, QString(), {}, &error)) {
        Q_EMIT memoLine(RaceTexts::DoubtfulNotHeld.arg(error));
        return false;
    }
    // Read immediately after the insert, so it is this row's JavitasID. The slide's record now
    // tracks the doubtful id instead of a run.
    const int id = int(m_data->Connection->lastInsertId());
    const int index = slideIndex(slide);
    if (index >= 0)
        m_shown[index] = Shown{-1, id};
    if (!m_data->JavitasokT->requery())
        Q_EMIT memoLine(RaceTexts::RereadFailed.arg(m_data->JavitasokT->name(), m_data->JavitasokT->lastError()));
    Q_EMIT memoLine(RaceTexts::DoubtfulHeld.arg(runText(slide, time, participantId, Clock::now()),
                                                RaceTime::toText(RaceTime::fromHundredths(minimum))));
    Q_EMIT corrected();
    return true;
}

int Corrections::minimumHundredths(const QString &slide) const
{
    // Any slide other than red reads the yellow minimum. A null or negative setting gives 0, which
    // turns the check off.
    const QVariant value =
        m_data->SettingsT->value(slide == Texts::SlideRed ? Texts::MinTimeRed : Texts::MinTimeYellow);
    return value.isNull() ? 0 : std::max(0, value.toInt());
}

QList<Corrections::Doubtful> Corrections::pendingDoubtful() const
{
    // The list holds the race being run (filtered), newest first.
    DataSet *list = m_data->JavitasokT;
    const int idField = list->fieldIndex(C::Id);
    const int actionField = list->fieldIndex(C::Action);
    const int settlesField = list->fieldIndex(C::Settles);
    QSet<int> settled;
    // First pass: collects the ids settled by an Accept or Reject row, whatever their position in
    // the list.
    for (int row = 0; row < list->recordCount(); ++row) {
        const QString action = list->valueAt(row, actionField).toString();
        if (action == RaceTexts::ActionAccept || action == RaceTexts::ActionReject)
            settled.insert(list->valueAt(row, settlesField).toInt());
    }
    QList<Doubtful> pending;
    // Second pass: keeps each Doubtful row not settled. Only rows loaded into JavitasokT count.
    for (int row = list->recordCount() - 1; row >= 0; --row) {
        const int id = list->valueAt(row, idField).toInt();
        if (list->valueAt(row, actionField).toString() != RaceTexts::ActionDoubtful || settled.contains(id))
            continue;
        pending << Doubtful{id, list->valueAt(row, list->fieldIndex(C::Slide)).toString(),
                            participantOf(list->valueAt(row, list->fieldIndex(C::OldParticipant))),
                            list->valueAt(row, list->fieldIndex(C::Time)).toDateTime(),
                            list->valueAt(row, list->fieldIndex(C::RunMoment)).toDateTime()};
    }
    // Sorted by ascending id, so the oldest doubtful time comes first, whatever order the list is
    // in.
    std::sort(pending.begin(), pending.end(), [](const Doubtful &a, const Doubtful &b) { return a.id < b.id; });
    return pending;
}

bool Corrections::isRestorable(int correctionId) const
{
    DataSet *list = m_data->JavitasokT;
    const int idField = list->fieldIndex(C::Id);
    const int actionField = list->fieldIndex(C::Action);
    const int settlesField = list->fieldIndex(C::Settles);
    bool voided = false;
    // True only when the row with this id is a Void or Reject row and no Restore row refers to it.
    // An id not in the list gives false.
    for (int row = 0; row < list->recordCount(); ++row) {
        const QString action = list->valueAt(row, actionField).toString();
        if (list->valueAt(row, idField).toInt() == correctionId)
            voided = action == RaceTexts::ActionVoid || action == RaceTexts::ActionReject;
        else if (action == RaceTexts::ActionRestore && list->valueAt(row, settlesField).toInt() == correctionId)
            return false;
    }
    return voided;
}

void Corrections::runShown(const QString &slide, qint64 runId)
{
    const int index = slideIndex(slide);
    // A run shown in the record replaces any doubtful id tracked for that slide.
    if (index >= 0)
        m_shown[index] = Shown{runId, -1};
}

QString Corrections::participantText(const QVariant &participantId) const
{
    // Both the start number and the name are looked up in CsuszokT. If neither is found, the
    // participant counts as missing.
    if (participantOf(participantId) == 0)
        return RaceTexts::NoParticipant;
    DataSet *participants = m_data->CsuszokT;
    const QVariant number = participants->lookup(ParticipantField, participantId, QStringLiteral("Rajtszám"));
    const QVariant name = participants->lookup(ParticipantField, participantId, QStringLiteral("Név"));
    if (number.isNull() && name.isNull())
        return RaceTexts::NoParticipant;
    // Trimmed so that a missing part leaves no stray space: number 12 with an empty name gives
    // "12".
    return QString(number.toString() + QLatin1Char(' ') + name.toString()).trimmed();
}

QString Corrections::runText(const QString &slide, const QVariant &time, const QVariant &participant,
                             const QVariant &moment) const
{
    return RaceTexts::RunDescription.arg(slide, RaceTime::toText(time), participantText(participant),
                                         RaceTime::format(moment, QStringLiteral("HH:NN:SS")));
}

// --- the database steps ------------------------------------------------------------------------------

bool Corrections::transaction(const std::function<bool(QString *)> &steps, QString *error)
{
    Engine *db = m_data->Connection;
    // A failed begin leaves nothing to roll back.
    if (!db->begin(error))
        return false;
    // The step's or the commit's message stays first. A failed rollback adds its own message after
    // two carriage returns.
    if (!steps(error) || !db->commit(error)) {
        QString rollbackError;
        if (!db->rollback(&rollbackError))
            *error += QStringLiteral("\r\r") + rollbackError;
        return false;
    }
    return true;
}

bool Corrections::readRun(qint64 runId, Row *run, QString *error) const
{
    Engine::Result result;
    if (!m_data->Connection->query(
            QStringLiteral("SELECT CsuszasID, Időpont, Idő, CsuszoID, Lejtra FROM Csúszás WHERE CsuszasID = ?"), {runId},
            &result, error))
        return false;
    // A run deleted since the data set was read gives RunGone instead of an empty Row.
    if (result.rows.isEmpty()) {
        *error = RaceTexts::RunGone.arg(runId);
        return false;
    }
    // A run has no action or race, and its id serves as both id and runId.
    const QVariantList &r = result.rows.first();
    *run = Row{r.at(0), QString(), r.at(0), r.at(1), r.at(2), r.at(3), r.at(4), QVariant()};
    return true;
}

bool Corrections::readCorrection(int id, Row *row, QString *error) const
{
    Engine::Result result;
    if (!m_data->Connection->query(QStringLiteral("SELECT JavitasID, Művelet, CsuszasID, CsúszásIdőpont, Idő, RégiCsuszoID, "
                                                  "Lejtra, VersenyID FROM Javítások WHERE JavitasID = ?"),
                                   {id}, &result, error))
        return false;
    if (result.rows.isEmpty()) {
        *error = RaceTexts::CorrectionGone.arg(id);
        return false;
    }
    const QVariantList &r = result.rows.first();
    *row = Row{r.at(0), r.at(1).toString(), r.at(2), r.at(3), r.at(4), r.at(5), r.at(6), r.at(7)};
    return true;
}

bool Corrections::settledBy(int id, const QStringList &actions, bool *settled, QString *error) const
{
    Engine::Result result;
    QString marks;
    QVariantList values{id};
    // One placeholder per action: two actions give "?, ?", with values {id, first, second}.
    for (const QString &action : actions) {
        marks += marks.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
        values << action;
    }
    if (!m_data->Connection->query(
            QStringLiteral("SELECT Művelet FROM Javítások WHERE Hivatkozás = ? AND Művelet IN (%1)").arg(marks), values,
            &result, error))
        return false;
    *settled = !result.rows.isEmpty();
    // The message is set while true is still returned, so that checkOpen's false carries the name
    // of the settling action.
    if (*settled)
        *error = RaceTexts::AlreadySettled.arg(result.rows.first().first().toString());
    return true;
}

bool Corrections::checkOpen(const Row &row, const QStringList &actions, const QStringList &settlingActions,
                            QString *error) const
{
    // Checks run in this order: the kind of row, then that its race is not archived, then that it
    // is not settled yet.
    if (!actions.contains(row.action)) {
        *error = RaceTexts::NotThisKind.arg(row.action);
        return false;
    }
    if (!row.raceId.isNull()) {
        *error = RaceTexts::ArchivedRace;
        return false;
    }
    bool settled = false;
    return settledBy(row.id.toInt(), settlingActions, &settled, error) && !settled;
}

bool Corrections::participantExists(const QVariant &participantId, QString *error) const
{
    // A run of nobody (id 0, an emptied choice) is a run like any other.
    if (participantOf(participantId) == 0)
        return true;
    Engine::Result result;
    if (!m_data->Connection->query(QStringLiteral("SELECT COUNT(*) FROM Csúszók WHERE CsuszoID = ?"), {participantId},
                                   &result, error))
        return false;
    if (result.rows.value(0).value(0).toInt() == 0) {
        *error = RaceTexts::ParticipantGone.arg(participantId.toString());
        return false;
    }
    return true;
}

bool Corrections::writeCorrection(const QString &action, const Row &run, const QVariant &runId,
                                  const QVariant &newParticipant, const QString &reason, const QVariant &settles,
                                  QString *error)
{
    // Időpont is the moment of the correction. CsúszásIdőpont is the run's moment, and settles
    // fills Hivatkozás.
    return m_data->Connection->execute(
        QStringLiteral("INSERT INTO Javítások (Időpont, Művelet, CsuszasID, CsúszásIdőpont, Lejtra, Idő, RégiCsuszoID, "
                       "ÚjCsuszoID, Indok, Hivatkozás) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        error,
        {Clock::now(), action, runId, run.moment, run.slide, run.time, run.participant, newParticipant, orNull(reason),
         settles});
}

bool Corrections::insertRun(const Row &run, qint64 *newId, QString *error)
{
    // Back under its own id when it had one (AUTOINCREMENT never hands a deleted id out again).
    Engine *db = m_data->Connection;
    if (!db->execute(QStringLiteral("INSERT INTO Csúszás (CsuszasID, Időpont, Idő, CsuszoID, Lejtra) VALUES (?, ?, ?, ?, ?)"),
                     error, {run.runId, run.moment, run.time, run.participant, run.slide}))
        return false;
    *newId = db->lastInsertId();
    return true;
}

void Corrections::reread(const QVariant &standOnRun)
{
    DataSet *runs = m_data->CsuszasT;
    // A null argument keeps the cursor on the current run's id.
    const QVariant current = standOnRun.isNull() ? runs->value(RunIdField) : standOnRun;
    for (DataSet *set : {static_cast<DataSet *>(runs), static_cast<DataSet *>(m_data->Rangsor1T),
                         static_cast<DataSet *>(m_data->Rangsor2T), static_cast<DataSet *>(m_data->JavitasokT)}) {
        // Each failure is reported to the memo and the remaining sets are still re-read.
        if (!set->requery())
            Q_EMIT memoLine(RaceTexts::RereadFailed.arg(set->name(), set->lastError()));
    }
    if (!current.isNull())
        runs->locate(RunIdField, current);
}

// --- the current-runner records ------------------------------------------------------------------------

int Corrections::slideIndex(const QString &slide) const
{
    // Any other slide text gives -1, and callers then leave the records alone.
    if (slide == Texts::SlideRed)
        return 0;
    if (slide == Texts::SlideYellow)
        return 1;
    return -1;
}

MemDataSet *Corrections::record(int slide) const
{
    // Any index other than 0 gives Mem2T; callers pass only 0 or 1.
    return slide == 0 ? m_data->Mem1T : m_data->Mem2T;
}

bool Corrections::recordShows(int slide, const QVariant &participant, const QVariant &time) const
{
    // Only a record at rest: one the operator is changing shows what the operator chooses.
    MemDataSet *r = record(slide);
    // An empty record shows nothing.
    if (r->state() != DataSet::State::Browse || r->isEmpty())
        return false;
    const QVariant shownTime = r->value(slide == 0 ? QStringLiteral("Ido1") : QStringLiteral("Ido2"));
    // A null time matches only an empty shown time. Otherwise both times must agree to the
    // millisecond.
    const bool sameTime = time.isNull() ? shownTime.isNull()
                                        : !shownTime.isNull() && RaceTime::toMilliseconds(shownTime) == RaceTime::toMilliseconds(time);
    return sameTime
           && participantOf(r->value(slide == 0 ? QStringLiteral("Csuszo1ID") : QStringLiteral("Csuszo2ID"))) == participantOf(participant);
}

void Corrections::setRecord(int slide, const QVariant *participant, const QVariant *time)
{
    MemDataSet *r = record(slide);
    // A null pointer leaves that field unchanged. Edit, set and post stop at the first failure.
    const bool ok = r->edit()
                    && (!participant || r->setValue(slide == 0 ? QStringLiteral("Csuszo1ID") : QStringLiteral("Csuszo2ID"), *participant))
                    && (!time || r->setValue(slide == 0 ? QStringLiteral("Ido1") : QStringLiteral("Ido2"), *time)) && r->post();
    // On failure the memo gets the message and cancel drops the half-made edit, so the record is
    // left at rest.
    if (!ok) {
        Q_EMIT memoLine(r->lastError());
        r->cancel();
    }
}
