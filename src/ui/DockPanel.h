#pragma once

#include <QList>
#include <QWidget>

// A container that lays its children out the way the scoreboard's design docks them: each child
// sticks to an edge (top, bottom, left, right) with its own extent, taken in the order the children
// were added, and one child may fill what is left. The extents are plain numbers kept here, not
// the children's current sizes, so a window made small for a moment does not shrink what is stored
// and comes back as it was when it grows again. A child never gets a negative size.
class DockPanel : public QWidget
{
    Q_OBJECT
public:
    enum class Dock { Top, Bottom, Left, Right, Fill };

    explicit DockPanel(QWidget *parent = nullptr);

    // Adds `child` (reparented to this panel). `extent` is the height for Top/Bottom and the width
    // for Left/Right; ignored for Fill.
    void addDocked(QWidget *child, Dock dock, int extent = 0);

    Dock dockOf(const QWidget *child) const;
    int extent(const QWidget *child) const;
    // Negative values count as 0. Lays the children out again when the value changes.
    void setExtent(QWidget *child, int extent);
    // The room `child` could take: its extent plus what the filling child has now.
    int maxExtent(const QWidget *child) const;

    void arrange();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Item
    {
        QWidget *widget;
        Dock dock;
        int extent;
    };
    const Item *find(const QWidget *child) const;
    static void place(QWidget *child, const QRect &geometry);

    QList<Item> m_items;
};
