#pragma once

#include <QPointer>
#include <QWidget>

class DockPanel;

// A thin bar between two docked children of a DockPanel: dragging it changes the extent of its
// target (the child docked to the same edge just before it), so the filling child takes or gives
// the difference. It draws nothing of its own: the window shows through unless it is given a fill.
class SplitterBar : public QWidget
{
    Q_OBJECT
public:
    // `panel` must hold both this bar and `target`, docked to the same edge.
    SplitterBar(DockPanel *panel, QWidget *target);

    QWidget *target() const { return m_target; }

Q_SIGNALS:
    void moved(int extent);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool vertical() const;
    int along(const QPointF &globalPos) const;

    DockPanel *m_panel;
    QPointer<QWidget> m_target;
    bool m_dragging = false;
    int m_startPos = 0;
    int m_startExtent = 0;
    int m_maxExtent = 0;
};
