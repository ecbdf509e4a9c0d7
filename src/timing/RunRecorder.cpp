#include "RunRecorder.h"

#include "Dialogs.h"
#include "DiskFile.h"
#include "ErrorLog.h"
#include "RaceTime.h"
#include "StationData.h"
#include "Texts.h"
#include "TimingTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// A journal line: Időpont, Lejtra, CsuszoID, Idő as the runs table stores them, then the start
// number, the name and the time as the race page shows them, for whoever opens the file.
QByteArray journalLine(const RunRecorder::HeldRun &run)
{
    const auto clean = [](QString text) {
        return text.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '))
            .replace(QLatin1Char('\r'), QLatin1Char(' '));
    };
    const QStringList fields{Engine::dateTimeText(run.acceptedAt), run.slide, QString::number(run.participantId),
                             Engine::dateTimeText(run.time), clean(run.startNumber), clean(run.name),
                             RaceTime::toText(run.time)};
    return (fields.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8();
}

bool readJournalLine(const QString &line, RunRecorder::HeldRun *run)
{
    const QStringList fields = line.split(QLatin1Char('\t'));
    if (fields.size() < 4)
        return false;
    bool idOk = false;
    run->acceptedAt = Engine::fromSql(fields.at(0), FieldType::DateTime).toDateTime();
    run->slide = fields.at(1);
    run->participantId = fields.at(2).toInt(&idOk);
    run->time = Engine::fromSql(fields.at(3), FieldType::DateTime).toDateTime();
    run->startNumber = fields.value(4);
    run->name = fields.value(5);
    return idOk && run->acceptedAt.isValid() && run->time.isValid()
           && (run->slide == Texts::SlideRed || run->slide == Texts::SlideYellow);
}

} // namespace

RunRecorder::RunRecorder(StationData *data, QObject *parent)
    : QObject(parent)
    , m_data(data)
{
    m_retry.setInterval(RetryIntervalMs);
    connect(&m_retry, &QTimer::timeout, this, &RunRecorder::retry);
}

QString RunRecorder::journalFile() const
{
    const QString database = m_data->Connection->databasePath();
    return database.isEmpty() ? QString() : database + TimingTexts::JournalSuffix;
}

void RunRecorder::take(const QString &slide, int participantId, const QDateTime &time, const QDateTime &acceptedAt)
{
    HeldRun run;
    run.slide = slide;
    run.participantId = participantId;
    run.time = time;
    run.acceptedAt = acceptedAt;
    // The runs already waiting go first, so the runs table keeps the order they were taken in.
    retry();
    if (!m_held.isEmpty()) {
        run.reason = m_held.first().reason;
        hold(run);
        return;
    }
    const Engine::ShortWait wait(m_data->Connection, QuickWaitMs);
    if (store(run, false) != Outcome::Refused)
        return;
    hold(run);
}

void RunRecorder::hold(HeldRun run)
{
    // The start number and name shown beside a held run: looked up only for a run that waits, not in
    // every tick that stores one at once.
    if (run.participantId != 0) {
        const DataSet *participants = m_data->CsuszokT;
        run.startNumber = participants->lookup(QStringLiteral("CsuszoID"), run.participantId, QStringLiteral("Rajtszám")).toString();
        run.name = participants->lookup(QStringLiteral("CsuszoID"), run.participantId, QStringLiteral("Név")).toString();
    }
    writeJournal(run);
    Q_EMIT memoLine(TimingTexts::RunHeld.arg(slideText(run), participantText(run), timeText(run), run.reason));
    m_held.append(run);
    m_retry.start();
    Q_EMIT heldChanged();
}

void RunRecorder::retry()
{
    // Never one retry inside another (from a nested event loop, say): both would store the same run.
    if (m_retrying || m_held.isEmpty())
        return;
    m_retrying = true;
    // A file that was write-protected when it was opened may be writable again.
    m_data->Connection->reopenIfWritable();
    const Engine::ShortWait wait(m_data->Connection, QuickWaitMs);
    bool changed = false;
    while (!m_held.isEmpty()) {
        HeldRun &run = m_held.first();
        const QString before = run.reason;
        const Outcome outcome = store(run, true);
        if (outcome == Outcome::Refused) {
            changed = changed || run.reason != before;
            break;
        }
        if (outcome == Outcome::Stored)
            Q_EMIT memoLine(TimingTexts::HeldRunStored.arg(slideText(run), participantText(run), timeText(run)));
        m_held.removeFirst();
        changed = true;
    }
    // A journal that could not be written gets another chance with every retry.
    for (HeldRun &run : m_held) {
        if (!run.journaled) {
            writeJournal(run);
            changed = changed || run.journaled;
        }
    }
    if (m_held.isEmpty()) {
        m_retry.stop();
        journalEmptied();
    }
    m_retrying = false;
    if (changed)
        Q_EMIT heldChanged();
}

RunRecorder::Outcome RunRecorder::store(HeldRun &run, bool checkStored)
{
    Engine *db = m_data->Connection;
    if (checkStored) {
        // A run whose row did reach the database (a refusal reported after the commit, or a journal
        // line from a process that stored it and ended before it could clear the journal).
        Engine::Result result;
        QString error;
        if (!db->query(QStringLiteral("SELECT COUNT(*) FROM Csúszás WHERE Időpont = ? AND Lejtra = ? AND CsuszoID = ? AND Idő = ?"),
                       {run.acceptedAt, run.slide, run.participantId, run.time}, &result, &error)) {
            run.reason = refusal().isEmpty() ? error : refusal();
            return Outcome::Refused;
        }
        if (result.rows.value(0).value(0).toInt() > 0)
            return Outcome::AlreadyStored;
    }
    DataSet *runs = m_data->CsuszasT;
    if (!(runs->append() && runs->setValue(QStringLiteral("CsuszoID"), run.participantId)
          && runs->setValue(QStringLiteral("Időpont"), run.acceptedAt) && runs->setValue(QStringLiteral("Idő"), run.time)
          && runs->setValue(QStringLiteral("Lejtra"), run.slide))) {
        run.reason = runs->lastError();
        runs->cancel();
        return Outcome::Refused;
    }
    if (!runs->post()) {
        run.reason = refusal().isEmpty() ? runs->lastError() : refusal();
        runs->cancel(); // the next run must find the runs table browsing, not half inserted
        return Outcome::Refused;
    }
    Q_EMIT stored(run.slide, runs->value(QStringLiteral("CsuszasID")).toLongLong());
    return Outcome::Stored;
}

QString RunRecorder::refusal() const
{
    switch (m_data->Connection->lastFailure()) {
    case Engine::Failure::Busy: return TimingTexts::ReasonBusy;
    case Engine::Failure::Full: return Texts::DiskFull;
    case Engine::Failure::ReadOnly: return TimingTexts::ReasonReadOnly;
    case Engine::Failure::Io: return TimingTexts::ReasonIo;
    case Engine::Failure::None:
    case Engine::Failure::Other: break;
    }
    return QString();
}

void RunRecorder::writeJournal(HeldRun &run)
{
    const QString file = journalFile();
    if (file.isEmpty() || run.journaled)
        return;
    const QByteArray header = QFileInfo::exists(file) ? QByteArray() : (TimingTexts::JournalHeader + QLatin1Char('\n')).toUtf8();
    QString error;
    if (DiskFile::append(file, header + journalLine(run), &error)) {
        run.journaled = true;
        m_journalError.clear();
        return;
    }
    if (m_journalError.isEmpty())
        Q_EMIT memoLine(TimingTexts::JournalNotWritten.arg(QDir::toNativeSeparators(file), error));
    m_journalError = error;
}

void RunRecorder::journalEmptied()
{
    // Every run it listed is in the database now. A journal with unreadable lines stays for a person
    // to look at; a journal that cannot be removed does no harm: its runs are found stored next time.
    const QString file = journalFile();
    if (!m_keepJournal && !file.isEmpty() && QFileInfo::exists(file))
        QFile::remove(file);
    m_journalError.clear();
}

void RunRecorder::recover()
{
    const QString file = journalFile();
    QFile journal(file);
    if (file.isEmpty() || !journal.exists())
        return;
    if (!journal.open(QIODevice::ReadOnly)) {
        unreadable(journal.errorString());
        return;
    }
    QList<HeldRun> earlier;
    const QList<QByteArray> lines = journal.readAll().split('\n');
    for (const QByteArray &bytes : lines) {
        const QString line = QString::fromUtf8(bytes).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        HeldRun run;
        if (!readJournalLine(line, &run)) {
            unreadable(line);
            continue;
        }
        run.reason = TimingTexts::ReasonEarlierRun;
        run.journaled = true;
        earlier.append(run);
    }
    if (earlier.isEmpty() && m_held.isEmpty()) {
        journalEmptied();
        return;
    }
    // Older than anything taken in this process: they go first.
    m_held = earlier + m_held;
    m_retry.start();
    Q_EMIT heldChanged();
    retry();
}

void RunRecorder::unreadable(const QString &what)
{
    m_keepJournal = true;
    const QString line = TimingTexts::JournalLineUnreadable.arg(QDir::toNativeSeparators(journalFile()), what);
    Q_EMIT memoLine(line);
    ErrorLog::write(line);
}

bool RunRecorder::mayClose(bool askOperator)
{
    retry();
    if (m_held.isEmpty())
        return true;
    const bool allJournaled = std::all_of(m_held.cbegin(), m_held.cend(), [](const HeldRun &r) { return r.journaled; });
    const QString fate = allJournaled ? TimingTexts::HeldCloseJournaled.arg(QDir::toNativeSeparators(journalFile()))
                                      : TimingTexts::HeldCloseLost.arg(m_journalError);
    QStringList runs;
    for (const HeldRun &run : std::as_const(m_held))
        runs << TimingTexts::HeldCloseRun.arg(slideText(run), participantText(run), timeText(run),
                                              run.acceptedAt.toString(TimingTexts::HeldMomentFormat));
    if (askOperator
        && !Dialogs::instance().question(TimingTexts::HeldCloseQuestion.arg(m_held.size()).arg(runs.join(QLatin1Char('\r')), fate)))
        return false;
    ErrorLog::write(TimingTexts::HeldLeftAtClose.arg(m_held.size()).arg(fate, runs.join(QStringLiteral("; "))));
    return true;
}

QString RunRecorder::slideText(const HeldRun &run)
{
    return run.slide == Texts::SlideRed ? TimingTexts::RedSlide : TimingTexts::YellowSlide;
}

QString RunRecorder::participantText(const HeldRun &run)
{
    if (run.participantId == 0)
        return TimingTexts::NoParticipant;
    const QString shown = QString(run.startNumber + QLatin1Char(' ') + run.name).trimmed();
    return shown.isEmpty() ? QStringLiteral("#%1").arg(run.participantId) : shown;
}

QString RunRecorder::timeText(const HeldRun &run)
{
    return RaceTime::toText(run.time);
}
