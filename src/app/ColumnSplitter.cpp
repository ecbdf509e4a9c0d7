/*
 * Draws a medium-grey bar and turns a left-button drag on it into a fixed width for the column on
 * its left. The press records the pointer's global x and the column's width. Each move sets the
 * start width plus the distance moved, and the release clears the press and emits moved with the
 * resulting width.
 */
#include "ColumnSplitter.h"

#include "TColor.h"

#include <QMouseEvent>
#include <QPainter>

ColumnSplitter::ColumnSplitter(QWidget *column, QWidget *parent)
    : QWidget(parent)
    , m_column(column)
{
    setFixedWidth(Thickness);
    setCursor(Qt::SplitHCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void ColumnSplitter::setColumnWidth(QWidget *column, int width)
{
    // Widths below MinimumColumnWidth are raised to it; a drag that asks for 12 gives 30.
    column->setFixedWidth(qMax(MinimumColumnWidth, width));
}

void ColumnSplitter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), TColor::toQColor(TColor::clMedGray));
}

void ColumnSplitter::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_column)
        return QWidget::mousePressEvent(event);
    // Global coordinates: the bar itself moves while it is dragged.
    m_pressX = qRound(event->globalPosition().x());
    m_startWidth = columnWidth(m_column);
}

void ColumnSplitter::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressX < 0 || !m_column)
        return QWidget::mouseMoveEvent(event);
    setColumnWidth(m_column, m_startWidth + qRound(event->globalPosition().x()) - m_pressX);
}

void ColumnSplitter::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pressX < 0 || !m_column)
        return QWidget::mouseReleaseEvent(event);
    m_pressX = -1;
    Q_EMIT moved(columnWidth(m_column));
}
