/*
 * Exposes every TAbra control to assistive tools as a read-only, checkable indicator. A factory,
 * registered once, gives each TAbra a LampInterface that reports Active as its checked state and
 * as a lit or dark value text. activeChanged announces both changes, and does nothing while
 * accessibility is inactive.
 */
#include "AccessibleLamp.h"

#include "Abrak.h"
#include "ScoreboardTexts.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

class LampInterface : public QAccessibleWidget
{
public:
    explicit LampInterface(TAbra *lamp)
        : QAccessibleWidget(lamp, QAccessible::Indicator)
    {
    }

    TAbra *lamp() const { return static_cast<TAbra *>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name: {
            const QString name = QAccessibleWidget::text(t);
            // Without an accessible name set, the object name stands in.
            return name.isEmpty() ? lamp()->objectName() : name;
        }
        case QAccessible::Value:
            return lamp()->Active() ? ScoreboardTexts::LampLit : ScoreboardTexts::LampDark;
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = lamp()->Active();
        s.readOnly = true;
        return s;
    }
};

QAccessibleInterface *lampFactory(const QString &, QObject *object)
{
    if (auto *lamp = qobject_cast<TAbra *>(object))
        return new LampInterface(lamp);
    // Other objects get nullptr, which leaves them to the remaining factories.
    return nullptr;
}

} // namespace

void AccessibleLamp::install()
{
    // The static initialiser runs once, so every TAbra constructor may call install without adding
    // the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(lampFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void AccessibleLamp::activeChanged(TAbra *lamp)
{
    if (!QAccessible::isActive())
        return;
    // The flag only names what changed; the new checked value comes from state().
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent state(lamp, changed);
    QAccessible::updateAccessibility(&state);
    QAccessibleValueChangeEvent value(lamp, lamp->Active() ? ScoreboardTexts::LampLit : ScoreboardTexts::LampDark);
    QAccessible::updateAccessibility(&value);
}
