#pragma once

#include <QLabel>

class LaneCycle;
class PlcLink;

// The race page's warning that the PLC link is not carrying times: shown while race mode is on and the
// link is lost, the PLC has not answered a read for the PLC ok period, or it refuses the handshake
// write or the read with an exception reply; it names the slides that wait for a run's time. Hidden
// while everything is well. It follows the link's and the cycle's signals, not the tick.
class LinkBanner : public QLabel
{
    Q_OBJECT
public:
    LinkBanner(PlcLink *link, LaneCycle *cycle, QWidget *parent = nullptr);

    // What the banner says now; empty while it is hidden.
    QString notice() const { return m_notice; }
    // The text for the given state of the link and the cycle.
    static QString noticeFor(const PlcLink &link, const LaneCycle &cycle);

Q_SIGNALS:
    void noticeChanged(const QString &notice);

private:
    void refresh();

    PlcLink *m_link;
    LaneCycle *m_cycle;
    QString m_notice;
};
