// SIGTERM and SIGINT close the main window the ordinary way.

#include "AppPaths.h"
#include "MainFrm.h"
#include "ScriptedDialogs.h"
#include "TerminationSignals.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

class TestTerminationSignals : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void signalBecomesAClose_data()
    {
        QTest::addColumn<int>("number");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }

    void signalBecomesAClose()
    {
        QFETCH(int, number);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        AppPaths::overrideForTests(dir.path());
        qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
        ScriptedDialogs dialogs;

        TMainForm form;
        form.show();
        QTRY_VERIFY(form.startupDone());
        TerminationSignals termination;
        QVERIFY2(termination.isWatching(), qPrintable(termination.errorString()));
        connect(&termination, &TerminationSignals::terminationRequested, &form, &QWidget::close);
        QSignalSpy requested(&termination, &TerminationSignals::terminationRequested);
        QSignalSpy closed(&form, &TMainForm::closed);

        QCOMPARE(::raise(number), 0);

        QTRY_COMPARE(closed.size(), 1);
        QCOMPARE(requested.size(), 1);
        QCOMPARE(requested.at(0).at(0).toInt(), number);
        QVERIFY(!form.isVisible());
        QVERIFY(!form.Timer1->isActive());
        // The close saved the placement, as a close by the operator does.
        QVERIFY(QFile::exists(FormStorage::defaultFileName()));
        qunsetenv("XDG_CONFIG_HOME");
    }
};

QTEST_MAIN(TestTerminationSignals)
#include "tst_terminationsignals.moc"
