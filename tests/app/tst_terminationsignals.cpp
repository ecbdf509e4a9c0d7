// SIGTERM and SIGINT close the main window the ordinary way, and never wait on a message box.

#include "AppPaths.h"
#include "ErrorLog.h"
#include "MainFrm.h"
#include "ScriptedDialogs.h"
#include "TerminationSignals.h"
#include "Texts.h"
#include "UiTexts.h"

#include "../store/PrivateMounts.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

class TestTerminationSignals : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Both tests take their rows from here, and each row raises one signal number that is later
    // checked against what the watcher reports.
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
        // The paths and the configuration home both point into the temporary directory, so the
        // files the close writes land there and vanish with it.
        AppPaths::overrideForTests(dir.path());
        qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
        ScriptedDialogs dialogs;

        TMainForm form;
        form.show();
        QTRY_VERIFY(form.startupDone());
        TerminationSignals termination;
        QVERIFY2(termination.isWatching(), qPrintable(termination.errorString()));
        // The request is wired to QWidget::close, so the test follows the ordinary close path,
        // with its saving and stopping of the timer.
        connect(&termination, &TerminationSignals::terminationRequested, &form, &QWidget::close);
        QSignalSpy requested(&termination, &TerminationSignals::terminationRequested);
        QSignalSpy closed(&form, &TMainForm::closed);

        // raise() delivers the signal to this very process; the watcher passes it on through the
        // event loop, which is why the checks below poll with QTRY.
        QCOMPARE(::raise(number), 0);

        QTRY_COMPARE(closed.size(), 1);
        QCOMPARE(requested.size(), 1);
        QCOMPARE(requested.at(0).at(0).toInt(), number);
        QVERIFY(!form.isVisible());
        // A closed form must not keep its cycle timer running.
        QVERIFY(!form.Timer1->isActive());
        // The close saved the placement, as a close by the operator does.
        QVERIFY(QFile::exists(FormStorage::defaultFileName()));
        qunsetenv("XDG_CONFIG_HOME");
    }

    // The built station, its settings file not writable: a signal ends it without a message box
    // (one would wait for ever with nobody there); the failure is one line of the error log.
    void signalNeverWaitsOnABox_data() { signalBecomesAClose_data(); }

    void signalNeverWaitsOnABox()
    {
        QFETCH(int, number);
        PRIVATE_MOUNTS_OR_SKIP();
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString program = dir.filePath(QStringLiteral("station"));
        // The copied station runs from the temporary directory, with its own station.ini written
        // beside it.
        QVERIFY(QFile::copy(QStringLiteral(STATION_PATH), program));
        const QString settings = dir.filePath(QStringLiteral("station.ini"));
        const QByteArray content("[TTVForm]\nVisible=1\n");
        {
            QFile file(settings);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the child run without any display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), dir.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        QProcess station;
        station.setProcessEnvironment(env);
        station.setProcessChannelMode(QProcess::ForwardedChannels);
        station.start(program, {});
        QVERIFY(station.waitForStarted());
        // If a check fails early, the guard kills the child so that no station outlives the test;
        // after a normal exit the kill does nothing.
        const auto stop = qScopeGuard([&] {
            station.kill();
            station.waitForFinished();
        });
        // The database appears during the start-up; the signal is read after it, in the event loop.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir.filePath(QStringLiteral("ADATOK/Lejtra.mdb"))), 60000);
        // The settings are read before they are made read-only, so the comparison at the end shows
        // that the close changed nothing on disk.
        const QByteArray before = [&] {
            QFile file(settings);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        QString why;
        // With the file mounted read-only, saving the settings on close has to fail, and that
        // failure is what the log line records.
        QVERIFY2(PrivateMounts::readOnly(settings, &why), qPrintable(why));
        const auto unmount = qScopeGuard([&] { PrivateMounts::unmount(settings); });

        QCOMPARE(::kill(pid_t(station.processId()), number), 0);
        // A message box left open would keep the child alive until this 60 s wait runs out.
        QVERIFY2(station.waitForFinished(60000), "the station did not end: a message box waits");
        QCOMPARE(station.exitStatus(), QProcess::NormalExit);
        QCOMPARE(station.exitCode(), 0);

        QFile log(dir.filePath(Texts::ErrorLogFileName));
        QVERIFY(log.open(QIODevice::ReadOnly));
        // Log lines end in CRLF, and SkipEmptyParts drops the empty piece after the last one, so
        // "x\r\n" yields just ["x"].
        QStringList lines = QString::fromUtf8(log.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().endsWith(QStringLiteral(" < ") + UiTexts::SettingsNotWritten.arg(settings, Texts::DiskBusy)),
                 qPrintable(lines.first()));
        QFile file(settings);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }
};

QTEST_MAIN(TestTerminationSignals)
#include "tst_terminationsignals.moc"
