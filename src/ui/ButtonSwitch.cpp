#include "ButtonSwitch.h"

#include <QAbstractButton>
#include <QButtonGroup>

ButtonSwitch::ButtonSwitch(QButtonGroup *group)
    : QObject(group)
{
    // A click changes the checked button (reported by the toggle) or repeats the one already down
    // (no toggle comes; the press tells which it was).
    connect(group, &QButtonGroup::buttonPressed, this,
            [this](QAbstractButton *button) { m_downWhenPressed = button->isChecked(); });
    connect(group, &QButtonGroup::buttonToggled, this, [this](QAbstractButton *button, bool checked) {
        if (checked)
            Q_EMIT switched(button);
    });
    connect(group, &QButtonGroup::buttonClicked, this, [this](QAbstractButton *button) {
        const bool repeated = m_downWhenPressed && button->isChecked();
        m_downWhenPressed = false;
        if (repeated)
            Q_EMIT switched(button);
    });
}
