// A group of check buttons reports every switch once, whichever way it is made.
#include "ButtonSwitch.h"

#include <QAccessible>
#include <QApplication>
#include <QButtonGroup>
#include <QTest>
#include <QToolButton>

class TestButtonSwitch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Columns: how the switch is made, which button it is aimed at, how many switched signals must
    // arrive, and which button must be checked afterwards. The accessible toggle aimed at the
    // button already down gives no report; a mouse click or Space on it still gives one.
    void everyWayIsReportedOnce_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("button"); // 0 is down at start
        QTest::addColumn<int>("reports");
        QTest::addColumn<int>("down");

        QTest::newRow("mouse on the other button") << "mouse" << 1 << 1 << 1;
        QTest::newRow("mouse on the button already down") << "mouse" << 0 << 1 << 0;
        QTest::newRow("space on the other button") << "space" << 1 << 1 << 1;
        QTest::newRow("space on the button already down") << "space" << 0 << 1 << 0;
        QTest::newRow("accessible toggle of the other button") << "toggle" << 1 << 1 << 1;
        QTest::newRow("accessible toggle of the button already down") << "toggle" << 0 << 0 << 0;
        QTest::newRow("checked from code") << "code" << 1 << 1 << 1;
        QTest::newRow("pressed and let go outside") << "cancelled" << 1 << 0 << 0;
    }

    void everyWayIsReportedOnce()
    {
        QFETCH(QString, way);
        QFETCH(int, button);
        QFETCH(int, reports);
        QFETCH(int, down);

        QWidget window;
        QButtonGroup group;
        QToolButton *buttons[2] = {new QToolButton(&window), new QToolButton(&window)};
        for (QToolButton *b : buttons) {
            b->setCheckable(true);
            b->setFixedSize(40, 20);
            group.addButton(b);
        }
        buttons[1]->move(50, 0);
        buttons[0]->setChecked(true);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Created after button 0 was checked, so that initial check is never reported.
        auto *watcher = new ButtonSwitch(&group);
        QList<QAbstractButton *> switched;
        // Collects every reported button, so both the count and the first one reported can be
        // checked.
        connect(watcher, &ButtonSwitch::switched, this, [&](QAbstractButton *b) { switched << b; });

        QToolButton *target = buttons[button];
        if (way == QLatin1String("mouse")) {
            QTest::mouseClick(target, Qt::LeftButton);
        } else if (way == QLatin1String("space")) {
            target->setFocus();
            QTest::keyClick(target, Qt::Key_Space);
        } else if (way == QLatin1String("toggle")) {
            QAccessible::queryAccessibleInterface(target)->actionInterface()->doAction(
                QAccessibleActionInterface::toggleAction());
        } else if (way == QLatin1String("code")) {
            target->setChecked(true);
        } else {
            QTest::mousePress(target, Qt::LeftButton);
            // Released at a point outside the button, so the press never becomes a click and
            // button 0 stays down.
            QTest::mouseRelease(target, Qt::LeftButton, {}, QPoint(-20, -20));
        }

        QCOMPARE(switched.size(), reports);
        // Only when something was reported must the first reported button be the one now down.
        if (reports)
            QCOMPARE(switched.at(0), buttons[down]);
        QVERIFY(buttons[down]->isChecked());
    }
};

QTEST_MAIN(TestButtonSwitch)
#include "tst_buttonswitch.moc"
