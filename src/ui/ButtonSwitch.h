#pragma once

#include <QObject>

class QAbstractButton;
class QButtonGroup;

// Tells when the operator switches a group of check buttons, whichever way it is done. A click or
// Space arrives as a click, and a click on the button already down repeats its choice; an
// accessibility tool's toggle action (and any other change of the checked button) arrives as a
// toggle without a click. Each switch is reported once.
class ButtonSwitch : public QObject
{
    Q_OBJECT
public:
    explicit ButtonSwitch(QButtonGroup *group);

Q_SIGNALS:
    // `button` is the one down now.
    void switched(QAbstractButton *button);

private:
    bool m_downWhenPressed = false;
};
