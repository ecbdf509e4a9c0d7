/*
 * A warning label, dark red with bold yellow text, computes its text in noticeFor from the link's
 * and the cycle's state. refresh recomputes that text at construction and whenever the link's
 * health, the race mode or a written answer register changes. It touches the label, its accessible
 * description, its visibility and noticeChanged only when the text differs.
 */
#include "LinkBanner.h"

#include "LaneCycle.h"
#include "PlcLink.h"
#include "RegisterMirror.h"
#include "Texts.h"
#include "TimingTexts.h"

namespace {

// Function codes whose refusals the banner reports: 3 for the read, 16 for the handshake write.
constexpr quint8 ReadFunction = 3;
constexpr quint8 WriteFunction = 16;

} // namespace

LinkBanner::LinkBanner(PlcLink *link, LaneCycle *cycle, QWidget *parent)
    : QLabel(parent), m_link(link), m_cycle(cycle)
{
    setObjectName(QStringLiteral("LinkBanner"));
    // Screen readers get the warning as the description of a fixed name.
    setAccessibleName(TimingTexts::LinkBannerName);
    setWordWrap(true);
    setMargin(6);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(0x80, 0, 0));
    colours.setColor(QPalette::WindowText, Qt::yellow);
    setPalette(colours);
    // Needed because m_notice starts empty, so the first refresh with nothing wrong returns early
    // and never calls setVisible.
    hide();

    connect(link, &PlcLink::healthChanged, this, &LinkBanner::refresh);
    connect(cycle, &LaneCycle::raceModeChanged, this, &LinkBanner::refresh);
    connect(cycle->registers(), &RegisterMirror::answerChanged, this, &LinkBanner::refresh);
    refresh();
}

QString LinkBanner::noticeFor(const PlcLink &link, const LaneCycle &cycle)
{
    if (!cycle.raceMode())
        return QString();
    QString trouble;
    // Only the first matching trouble is shown: a write refusal outranks a read refusal, which
    // outranks a closed link, which outranks a silent one.
    if (const auto code = link.refusal(WriteFunction))
        trouble = TimingTexts::LinkWriteRefused.arg(*code);
    else if (const auto code = link.refusal(ReadFunction))
        trouble = TimingTexts::LinkReadRefused.arg(*code);
    else if (link.linkDown())
        trouble = TimingTexts::LinkClosed;
    else if (!link.HandlePLC())
        trouble = TimingTexts::LinkSilent;
    else
        return QString();

    QStringList waiting;
    if (cycle.armed(LaneCycle::Slide::Red))
        waiting << Texts::SlideRed;
    if (cycle.armed(LaneCycle::Slide::Yellow))
        waiting << Texts::SlideYellow;
    // No armed slide adds nothing; one adds the singular sentence; two name red first, then
    // yellow.
    if (waiting.size() == 1)
        trouble += QLatin1Char(' ') + TimingTexts::LinkAffectedSlide.arg(waiting.first());
    else if (waiting.size() == 2)
        trouble += QLatin1Char(' ') + TimingTexts::LinkAffectedSlides.arg(waiting.at(0), waiting.at(1));
    return trouble;
}

void LinkBanner::refresh()
{
    const QString notice = noticeFor(*m_link, *m_cycle);
    // Several signals often fire without changing the text; this keeps noticeChanged to real
    // changes.
    if (notice == m_notice)
        return;
    m_notice = notice;
    setText(notice);
    setAccessibleDescription(notice);
    setVisible(!notice.isEmpty());
    Q_EMIT noticeChanged(notice);
}
