#pragma once

#include <QDoubleSpinBox>
#include <QGroupBox>

class DataSource;
class FieldLink;

// The shortest plausible time of a slide, shown in seconds with hundredths and stored in hundredths
// in a field of the PLC settings (Settings). The lowest value shows "nincs" and stores an empty field:
// no check. Every change is posted at once, as the other PLC settings are.
class MinTimeEdit : public QDoubleSpinBox
{
    Q_OBJECT
public:
    explicit MinTimeEdit(QWidget *parent = nullptr);
    void bind(DataSource *source, const QString &fieldName);

private:
    void refresh();

    FieldLink *m_link;
    bool m_refreshing = false;
};

// The settings page's group of doubtful times: the shortest plausible time of each slide.
class DoubtfulSettings : public QGroupBox
{
    Q_OBJECT
public:
    DoubtfulSettings(DataSource *settings, QWidget *parent = nullptr);

    MinTimeEdit *MinIdo1;
    MinTimeEdit *MinIdo2;
};
