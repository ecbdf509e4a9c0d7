#pragma once

// What the race-data tests share: the station's data over a real encrypted database in a temporary
// folder, rows entered the way the station enters them, and a way to act on a modal window once its
// own event loop runs.

#include "AppPaths.h"
#include "Clock.h"
#include "RaceTime.h"
#include "StationData.h"
#include "Texts.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class RaceDatabase
{
public:
    RaceDatabase()
    {
        AppPaths::overrideForTests(dir.path());
        data.errorLog.setShower([this](const QString &text) { logged << text; });
    }

    // Creates the database, provisions and opens every table and both rankings.
    bool open()
    {
        if (!dir.isValid())
            return false;
        data.Connection->setConnectionString(Texts::connectionString(dir.filePath(QStringLiteral("Lejtra.mdb"))));
        QString error;
        if (!data.Connection->createDatabase(&error) || !data.Connection->open(&error)) {
            qWarning() << error;
            return false;
        }
        for (TableDataSet *table : data.tables())
            if (!data.OpenTable(table, &error) || !table->isActive()) {
                qWarning() << error << logged;
                return false;
            }
        return data.Rangsor1T->open() && data.Rangsor2T->open();
    }

    // A participant as stored by the editor; returns the new id (0 on failure).
    int addParticipant(const QVariant &startNumber, const QString &name)
    {
        DataSet *t = data.CsuszokT;
        if (!t->append() || !t->setValue(QStringLiteral("Rajtszám"), startNumber)
            || !t->setValue(QStringLiteral("Név"), name) || !t->post()) {
            qWarning() << t->lastError();
            return 0;
        }
        return t->value(QStringLiteral("CsuszoID")).toInt();
    }

    // A run as the cycle stores it.
    bool addRun(int participant, int hundredths, const QString &slide, const QDateTime &when = {})
    {
        DataSet *t = data.CsuszasT;
        const QDateTime at = when.isValid() ? when : QDateTime(QDate(2026, 6, 1), QTime(10, 0)).addSecs(++m_runs);
        if (!t->append() || !t->setValue(QStringLiteral("Időpont"), at)
            || !t->setValue(QStringLiteral("Idő"), RaceTime::fromHundredths(hundredths))
            || !t->setValue(QStringLiteral("CsuszoID"), participant) || !t->setValue(QStringLiteral("Lejtra"), slide)
            || !t->post()) {
            qWarning() << t->lastError();
            return false;
        }
        return true;
    }

    // Every row of a table as "a|b|c" lines in key order, straight from the database.
    QStringList dump(const QString &table, const QString &key)
    {
        Engine::Result result;
        QString error;
        if (!data.Connection->query(QStringLiteral("SELECT * FROM [%1] ORDER BY [%2]").arg(table, key), {}, &result, &error)) {
            qWarning() << error;
            return {QStringLiteral("<error>")};
        }
        QStringList lines;
        for (const QVariantList &row : std::as_const(result.rows)) {
            QStringList cells;
            for (const QVariant &v : row)
                cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            lines << cells.join(QLatin1Char('|'));
        }
        return lines;
    }

    int count(const QString &table)
    {
        Engine::Result result;
        QString error;
        if (!data.Connection->query(QStringLiteral("SELECT COUNT(*) FROM [%1]").arg(table), {}, &result, &error))
            return -1;
        return result.rows.value(0).value(0).toInt();
    }

    QTemporaryDir dir;
    StationData data;
    QStringList logged;

private:
    int m_runs = 0;
};

// Runs `action` on the modal window of type W as soon as it is the active modal widget (that is,
// once exec() has shown it). Polls on the event loop, never by time; gives up after many passes and
// sets *missed so the test can fail instead of hanging. A window the action left open is cancelled.
template<typename W>
void whenModal(std::function<void(W *)> action, bool *missed = nullptr, int passes = 2000)
{
    QTimer::singleShot(0, [action, missed, passes] {
        if (auto *w = qobject_cast<W *>(QApplication::activeModalWidget())) {
            // Focus moves as the operator sees it only in the active window.
            w->activateWindow();
            if (!QTest::qWaitForWindowActive(w) && missed)
                *missed = true;
            action(w);
            // A failed check inside the action returns early: never leave the window hanging.
            if (w->isVisible())
                w->reject();
            return;
        }
        if (passes <= 0) {
            if (missed)
                *missed = true;
            return;
        }
        whenModal<W>(action, missed, passes - 1);
    });
}

// Types text into a widget as key presses, accented letters included (QTest::keyClicks takes ASCII only).
inline void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
}
