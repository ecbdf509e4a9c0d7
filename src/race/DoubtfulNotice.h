#pragma once

#include <QFrame>

class Corrections;
class QPushButton;
class QVBoxLayout;

// The race page's notice of doubtful times: one line per time held out of the rankings, with "Elfogad"
// (it becomes a run) and "Elvet" (it is kept as voided). Hidden while no doubtful time waits.
class DoubtfulNotice : public QFrame
{
    Q_OBJECT
public:
    explicit DoubtfulNotice(Corrections *corrections, QWidget *parent = nullptr);

    // The buttons of a doubtful time by its id in the corrections (null when it is not listed).
    QPushButton *acceptButton(int id) const;
    QPushButton *rejectButton(int id) const;

private:
    void refresh();

    Corrections *m_corrections;
    QVBoxLayout *m_rows;
};
