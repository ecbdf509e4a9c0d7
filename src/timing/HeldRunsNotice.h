#pragma once

#include <QFrame>

class QLabel;
class RunRecorder;

// The race page's strip for runs the database has not taken yet: one line per held run (slide,
// participant, time, moment of acceptance, why), and where the journal keeps them or why it cannot.
// Hidden while nothing is held.
class HeldRunsNotice : public QFrame
{
    Q_OBJECT
public:
    explicit HeldRunsNotice(RunRecorder *recorder, QWidget *parent = nullptr);

    // The texts shown, title first (what a reader of the page gets).
    QStringList lines() const;

private:
    void refresh();
    static void setLine(QLabel *label, const QString &text);

    RunRecorder *m_recorder;
    QLabel *m_title;
    QLabel *m_runs;
    QLabel *m_journal;
};
