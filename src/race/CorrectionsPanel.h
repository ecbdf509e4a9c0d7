#pragma once

#include <QWidget>

class Corrections;
class DataGrid;
class QLabel;
class QPushButton;
class StationData;

// The corrections on the race page, under the runs grid: "Átad" gives the run selected in the runs
// grid to another participant, "Érvénytelenít" voids it, the list below shows the race's
// corrections (newest first) and "Visszaállít" restores the voided run selected in that list. The
// buttons only forward to Corrections; each is enabled while it has something to act on.
class CorrectionsPanel : public QWidget
{
    Q_OBJECT
public:
    CorrectionsPanel(Corrections *corrections, StationData *data, QWidget *parent = nullptr);

    QPushButton *ReassignButton;
    QPushButton *VoidButton;
    QLabel *Caption;
    QPushButton *RestoreButton;
    DataGrid *JavitasokGrid;

private:
    void updateButtons();

    Corrections *m_corrections;
    StationData *m_data;
};
