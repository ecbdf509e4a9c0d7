#pragma once

#include <QObject>

class QWidget;
class StationData;

// The participants of the current race (CsuszokT): entering, editing and deleting them through the
// record editor, the next start number for every new participant, and the rule that a participant
// with a run stays. The main window's handlers of "Nevezés", "Javít" and "Töröl" call the functions
// of the same names; the insert events of CsuszokT are connected here.
class Participants : public QObject
{
    Q_OBJECT
public:
    // `window` owns the record editors and is searched first for data sources.
    Participants(StationData *data, QWidget *window, QObject *parent = nullptr);

    void ToolButton1Click(); // "Nevezés"
    void ToolButton2Click(); // "Javít"
    void ToolButton8Click(); // "Töröl"

    // Before every insert into CsuszokT: sort by start number and take the highest plus one.
    void CsuszokTBeforeInsert();
    // After the insert: the new row gets that number.
    void CsuszokTAfterInsert();

    int nextStartNumber() const { return m_nextStartNumber; }
    // True when CsuszasT holds a run of the participant.
    bool hasRuns(const QVariant &participantId) const;

private:
    StationData *m_data;
    QWidget *m_window;
    int m_nextStartNumber = 1;
};
