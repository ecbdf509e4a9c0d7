#pragma once

#include <QPointer>
#include <QWidget>

// A 5-pixel bar between two columns of a row layout that, when dragged, changes the width of the
// column on its left; the last column of the row takes what is left. The columns on its left keep
// fixed widths, so a stored width comes back exactly, whatever the window's size.
class ColumnSplitter : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Thickness = 5;
    static constexpr int MinimumColumnWidth = 30;

    // `column` is the widget on the bar's left whose width the bar changes.
    ColumnSplitter(QWidget *column, QWidget *parent = nullptr);

    QWidget *column() const { return m_column; }

    // The column's width as the bar set it (its fixed width).
    static int columnWidth(const QWidget *column) { return column->minimumWidth(); }
    static void setColumnWidth(QWidget *column, int width);

Q_SIGNALS:
    void moved(int width);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPointer<QWidget> m_column;
    int m_pressX = -1;
    int m_startWidth = 0;
};
