/*
 * Lays out the panel's children by cutting each docked child's stored extent off the matching edge
 * of the remaining rectangle, then giving whatever is left to the Fill children. addDocked and
 * setExtent record or change an Item and run arrange() again, and resizeEvent runs it whenever the
 * panel's size changes. Queries look up an Item by widget pointer and return defaults for a widget
 * that was never added.
 */
#include "DockPanel.h"

#include <algorithm>

DockPanel::DockPanel(QWidget *parent)
    : QWidget(parent)
{
}

void DockPanel::addDocked(QWidget *child, Dock dock, int extent)
{
    child->setParent(this);
    // A negative extent is stored as 0, and the new child is laid out at once.
    m_items.append({child, dock, std::max(0, extent)});
    arrange();
}

const DockPanel::Item *DockPanel::find(const QWidget *child) const
{
    for (const Item &item : m_items) {
        if (item.widget == child)
            return &item;
    }
    return nullptr;
}

DockPanel::Dock DockPanel::dockOf(const QWidget *child) const
{
    const Item *item = find(child);
    return item ? item->dock : Dock::Fill;
}

int DockPanel::extent(const QWidget *child) const
{
    const Item *item = find(child);
    return item ? item->extent : 0;
}

void DockPanel::setExtent(QWidget *child, int extent)
{
    extent = std::max(0, extent);
    // Every entry for this widget is updated, and arrange() runs only when a value actually
    // changes.
    for (Item &item : m_items) {
        if (item.widget == child && item.extent != extent) {
            item.extent = extent;
            arrange();
        }
    }
}

int DockPanel::maxExtent(const QWidget *child) const
{
    const Item *item = find(child);
    if (!item)
        return 0;
    // Uses the first Fill child's current on-screen size: a Top child of extent 50 above a filling
    // child 200 px high could grow to 250. With no Fill child the answer is just the stored
    // extent.
    for (const Item &other : m_items) {
        if (other.dock == Dock::Fill) {
            const bool vertical = item->dock == Dock::Top || item->dock == Dock::Bottom;
            return item->extent + (vertical ? other.widget->height() : other.widget->width());
        }
    }
    return item->extent;
}

void DockPanel::arrange()
{
    // What is still free; each docked child takes its extent from the matching edge, clipped to
    // what is left, in the order the children were added.
    QRect free = rect();
    // Example: in a 400x300 panel, Top 50 then Left 100 give (0,0 400x50) and (0,50 100x250),
    // leaving (100,50 300x250) for Fill. An extent larger than what is left takes only what
    // remains, so later children may get 0.
    for (const Item &item : m_items) {
        QRect r;
        switch (item.dock) {
        case Dock::Top: {
            const int h = std::min(item.extent, free.height());
            r = QRect(free.left(), free.top(), free.width(), h);
            free.setTop(free.top() + h);
            break;
        }
        case Dock::Bottom: {
            const int h = std::min(item.extent, free.height());
            // QRect's bottom() is inclusive, hence the +1 when measuring up from it. right() in
            // the Right case works the same way.
            r = QRect(free.left(), free.bottom() + 1 - h, free.width(), h);
            free.setBottom(free.bottom() - h);
            break;
        }
        case Dock::Left: {
            const int w = std::min(item.extent, free.width());
            r = QRect(free.left(), free.top(), w, free.height());
            free.setLeft(free.left() + w);
            break;
        }
        case Dock::Right: {
            const int w = std::min(item.extent, free.width());
            r = QRect(free.right() + 1 - w, free.top(), w, free.height());
            free.setRight(free.right() - w);
            break;
        }
        case Dock::Fill:
            continue;
        }
        place(item.widget, r);
    }
    // Fill children are placed after all the edges are taken. Each one gets the same remaining
    // rectangle, or a zero-size rectangle at its corner when nothing is left.
    for (const Item &item : m_items) {
        if (item.dock == Dock::Fill)
            place(item.widget, free.width() > 0 && free.height() > 0 ? free : QRect(free.topLeft(), QSize(0, 0)));
    }
}

void DockPanel::place(QWidget *child, const QRect &geometry)
{
    child->setGeometry(geometry);
    // A hidden window gets its resize events only when it shows; nested panels are laid out now so
    // that the geometry is right (and testable) before the window ever shows.
    if (auto *nested = qobject_cast<DockPanel *>(child))
        nested->arrange();
}

void DockPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}
