/*
 * Tracks one drag of the bar: a press records the pointer's coordinate along the drag axis, the
 * target's extent and the largest extent the panel allows. Each move adds the pointer's travel
 * since the press to that start extent, clamps the sum and hands it to the panel. A release ends
 * the drag. The axis and direction come from the target's dock at the time they are read.
 */
#include "SplitterBar.h"

#include "DockPanel.h"

#include <QMouseEvent>

#include <algorithm>

SplitterBar::SplitterBar(DockPanel *panel, QWidget *target)
    : QWidget(panel)
    , m_panel(panel)
    , m_target(target)
{
    // The cursor is chosen once, from the dock the target has when the bar is built.
    setCursor(vertical() ? Qt::SplitVCursor : Qt::SplitHCursor);
}

bool SplitterBar::vertical() const
{
    const DockPanel::Dock dock = m_panel->dockOf(m_target);
    return dock == DockPanel::Dock::Top || dock == DockPanel::Dock::Bottom;
}

int SplitterBar::along(const QPointF &globalPos) const
{
    return qRound(vertical() ? globalPos.y() : globalPos.x());
}

void SplitterBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_target)
        return QWidget::mousePressEvent(event);
    m_dragging = true;
    m_startPos = along(event->globalPosition());
    m_startExtent = m_panel->extent(m_target);
    // Fixed at the press, so the limit does not run away while the filling child shrinks.
    m_maxExtent = m_panel->maxExtent(m_target);
}

void SplitterBar::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging || !m_target)
        return QWidget::mouseMoveEvent(event);
    // A bar on the bottom or right edge grows its target when dragged up or left.
    const DockPanel::Dock dock = m_panel->dockOf(m_target);
    const int sign = (dock == DockPanel::Dock::Bottom || dock == DockPanel::Dock::Right) ? -1 : 1;
    // Travel is negated for bottom and right docks: for a right-docked target of 200 px, a drag 30
    // px to the right gives 200 - 30 = 170. The upper bound is never below 0, so std::clamp always
    // gets a valid range.
    const int extent = std::clamp(m_startExtent + sign * (along(event->globalPosition()) - m_startPos), 0,
                                  std::max(0, m_maxExtent));
    // Only a real change is applied and signalled, so small pointer jitter that rounds to the same
    // extent stays quiet.
    if (extent != m_panel->extent(m_target)) {
        m_panel->setExtent(m_target, extent);
        Q_EMIT moved(extent);
    }
}

void SplitterBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}
