/*
 * Shows a warning strip listing the runs a RunRecorder is holding, refreshed whenever the recorder
 * emits heldChanged. Three labels carry the title, one row per held run, and the journal line;
 * refresh rebuilds the last two from the recorder and hides the frame when nothing is held.
 * lines() reads the shown texts back, and the same texts become the accessible names.
 */
#include "HeldRunsNotice.h"

#include "RunRecorder.h"
#include "TimingTexts.h"

#include <QDir>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Plain text keeps a reason or name from being read as markup; the object name doubles as the
// accessible name of an empty line.
QLabel *line(QWidget *parent, const QString &name, bool bold = false)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

} // namespace

HeldRunsNotice::HeldRunsNotice(RunRecorder *recorder, QWidget *parent)
    : QFrame(parent)
    , m_recorder(recorder)
    , m_title(line(this, QStringLiteral("HeldRunsTitle"), true))
    , m_runs(line(this, QStringLiteral("HeldRunsList")))
    , m_journal(line(this, QStringLiteral("HeldRunsJournal")))
{
    setObjectName(QStringLiteral("HeldRunsNotice"));
    setFrameShape(QFrame::StyledPanel);
    // A warning the operator must not miss, but not an error of the station: amber, dark text.
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xff, 0xd8, 0x80));
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);
    // Without auto-fill the frame does not paint its Window colour, so the amber would not show.
    setAutoFillBackground(true);
    setLine(m_title, TimingTexts::HeldNoticeTitle);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 3, 6, 3);
    layout->setSpacing(1);
    layout->addWidget(m_title);
    layout->addWidget(m_runs);
    layout->addWidget(m_journal);
    connect(m_recorder, &RunRecorder::heldChanged, this, &HeldRunsNotice::refresh);
    // The first refresh fills the rows and hides the strip if nothing is held yet.
    refresh();
}

void HeldRunsNotice::setLine(QLabel *label, const QString &text)
{
    // A screen reader reads each line by itself; an empty one by its name.
    label->setText(text);
    label->setAccessibleName(text.isEmpty() ? label->objectName() : text);
}

void HeldRunsNotice::refresh()
{
    const QList<RunRecorder::HeldRun> &held = m_recorder->held();
    QStringList rows;
    for (const RunRecorder::HeldRun &run : held)
        rows << TimingTexts::HeldNoticeRow.arg(RunRecorder::slideText(run), RunRecorder::participantText(run),
                                               RunRecorder::timeText(run),
                                               run.acceptedAt.toString(TimingTexts::HeldMomentFormat), run.reason);
    // Native separators make the path read as the operating system writes it, backslashes on
    // Windows.
    const QString journal = QDir::toNativeSeparators(m_recorder->journalFile());
    setLine(m_runs, rows.join(QLatin1Char('\n')));
    setLine(m_journal, m_recorder->journalError().isEmpty()
                        ? TimingTexts::HeldNoticeJournal.arg(journal)
                        : TimingTexts::HeldNoticeJournalFailed.arg(journal, m_recorder->journalError()));
    setAccessibleName(lines().join(QLatin1Char('\n')));
    // Hidden while empty, though the labels are still updated, so they are current when runs are
    // held again.
    setVisible(!held.isEmpty());
}

QStringList HeldRunsNotice::lines() const
{
    QStringList out{m_title->text()};
    // Skipping empty parts keeps an empty run list from adding a blank entry, so with nothing held
    // the result is just the title and journal line.
    out += m_runs->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    out << m_journal->text();
    return out;
}
