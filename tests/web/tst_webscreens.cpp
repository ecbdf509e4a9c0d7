// The web screens as the main window owns them: the [WEB] section of the settings file, the settings
// page's group (addresses, connected pages), a port in use or a hand-edited value as one memo line (and
// an error-log line when nothing is served) while the station runs on, and the memo line of the cap.

#include "../app/StationHome.h"

#include "AppPaths.h"
#include "ConnectionGate.h"
#include "ErrorLog.h"
#include "MainFrm.h"
#include "WebScreens.h"
#include "WebServer.h"
#include "WebSettingsGroup.h"
#include "WebTexts.h"

#include <QAccessible>
#include <QFile>
#include <QLabel>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>

// Each test gets a fresh StationHome, checked for validity. Each test writes a [WEB] section to
// the settings file before building a TMainForm, whose startWebScreens() reads it.
class TestWebScreens : public QObject
{
    Q_OBJECT

    std::unique_ptr<StationHome> m_home;

    bool writeSettings(const QByteArray &web)
    {
        QFile file(AppPaths::settingsFile());
        // WriteOnly truncates the file, so the given [WEB] section is all it holds; success needs
        // at least one byte written.
        return file.open(QIODevice::WriteOnly) && file.write("[WEB]\n" + web) > 0;
    }
    static QStringList memoLines(const TMainForm &form)
    {
        // SkipEmptyParts drops blank lines, so the last element is the last real memo line.
        return form.Memo->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    static QStringList webLines(const TMainForm &form)
    {
        return memoLines(form).filter(QStringLiteral("Webes kijelzők"));
    }
    static QStringList errorLogLines()
    {
        QFile file(ErrorLog::fileName());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // A missing log file counts as no lines, and entries are split on CRLF.
        return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    static WebSettingsGroup *group(const TMainForm &form)
    {
        // The group is looked up by its object name among the children of SettingsExtras.
        return form.SettingsExtras->findChild<WebSettingsGroup *>(QStringLiteral("WebGroup"));
    }

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<StationHome>();
        QVERIFY(m_home->isValid());
    }
    void cleanup() { m_home.reset(); }

    void groupShowsAddressesAndConnectedPages()
    {
        // PORT=0 lets the system pick the port, which is read back from form.Web->port() to build
        // the expected address.
        QVERIFY(writeSettings("PORT=0\nADDRESS=127.0.0.1\n"));
        TMainForm form;
        form.startWebScreens();
        QVERIFY(form.Web->isRunning());
        const QString url = QStringLiteral("http://127.0.0.1:%1/").arg(form.Web->port());
        WebSettingsGroup *box = group(form);
        QVERIFY(box);
        QCOMPARE(box->title(), WebTexts::GroupTitle);
        QVERIFY(box->Addresses->text().contains(url));
        QCOMPARE(box->Pages->text(), WebTexts::PagesConnected.arg(0));
        QCOMPARE(webLines(form), QStringList{WebTexts::Listening.arg(QStringLiteral("127.0.0.1")).arg(form.Web->port())});

        QWebSocket page;
        // A WebSocket on /ws with topic allapot counts as a connected page; the label's text and
        // its accessible name both follow the count up to one and back to zero.
        page.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws?t=allapot").arg(form.Web->port())));
        QTRY_COMPARE(box->Pages->text(), WebTexts::PagesConnected.arg(1));
        QAccessibleInterface *label = QAccessible::queryAccessibleInterface(box->Pages);
        QVERIFY(label);
        QCOMPARE(label->text(QAccessible::Name), WebTexts::PagesConnected.arg(1));
        page.close();
        QTRY_COMPARE(box->Pages->text(), WebTexts::PagesConnected.arg(0));
    }

    void everyInterfaceIsOffered()
    {
        QVERIFY(writeSettings("PORT=0\n"));
        TMainForm form;
        form.startWebScreens();
        QVERIFY(form.Web->isRunning());
        // The loopback interface is always up: it is one of the lines, named after its interface.
        const QString loopback = QStringLiteral("http://127.0.0.1:%1/").arg(form.Web->port());
        QVERIFY(!form.Web->addresses().filter(loopback).isEmpty());
        for (const QString &line : form.Web->addresses())
            QVERIFY2(line.contains(QStringLiteral(": http://")), qPrintable(line));
        form.Web->server()->gate()->close();
    }

    void portInUseIsOneMemoLineAndOneLogLine()
    {
        QTcpServer taken;
        // Listening on the port first makes the configured port busy before the form tries it.
        QVERIFY(taken.listen(QHostAddress::LocalHost, 0));
        QVERIFY(writeSettings("ADDRESS=127.0.0.1\nPORT=" + QByteArray::number(taken.serverPort()) + "\n"));
        TMainForm form;
        form.startWebScreens();
        QVERIFY(!form.Web->isRunning());
        const QString line = WebTexts::PortInUse.arg(QStringLiteral("127.0.0.1")).arg(taken.serverPort());
        QCOMPARE(webLines(form), QStringList{line});
        // Exactly one error-log line appears, ending with the same text as the memo line.
        const QStringList logged = errorLogLines();
        QCOMPARE(logged.size(), 1);
        QVERIFY(logged.first().endsWith(line));
        QVERIFY(m_home->dialogs().calls().isEmpty()); // no message box: the station runs on
        QCOMPARE(group(form)->Addresses->text(), WebTexts::NotRunning);
        // While nothing is served, the connected-pages label is hidden within the group.
        QVERIFY(!group(form)->Pages->isVisibleTo(group(form)));
        // The rest of the station is unharmed: the memo and the cycle go on.
        form.addMemoLine(QStringLiteral("tovább"));
        QCOMPARE(memoLines(form).constLast(), QStringLiteral("tovább"));
    }

    void handEditedSettings_data()
    {
        // Each row gives the [WEB] text, a memo line expected among the web lines, whether the
        // server runs and how many error-log lines appear. The bad-port rows carry ENABLED=0 and
        // expect no log line, a bad address expects one, lower-case keys give the same line as
        // upper case, and an ENABLED value that is neither yes nor no is reported while the server
        // still runs.
        QTest::addColumn<QByteArray>("web");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("running");
        QTest::addColumn<int>("logLines");
        QTest::newRow("port not a number")
            << QByteArray("ENABLED=0\nPORT=nyolcvan\n") << WebTexts::BadPort.arg(QStringLiteral("nyolcvan")).arg(8080) << false << 0;
        QTest::newRow("port out of range")
            << QByteArray("ENABLED=0\nPORT=70000\n") << WebTexts::BadPort.arg(QStringLiteral("70000")).arg(8080) << false << 0;
        QTest::newRow("address not an address")
            << QByteArray("PORT=0\nADDRESS=a konyha\n") << WebTexts::BadAddress.arg(QStringLiteral("a konyha")) << false << 1;
        QTest::newRow("keys in lower case")
            << QByteArray("enabled=0\nport=nyolcvan\n") << WebTexts::BadPort.arg(QStringLiteral("nyolcvan")).arg(8080) << false << 0;
        QTest::newRow("enabled neither yes nor no")
            << QByteArray("PORT=0\nADDRESS=127.0.0.1\nENABLED=talán\n") << WebTexts::BadEnabled.arg(QStringLiteral("talán")) << true << 0;
    }
    void handEditedSettings()
    {
        QFETCH(QByteArray, web);
        QFETCH(QString, line);
        QFETCH(bool, running);
        QFETCH(int, logLines);
        QVERIFY(writeSettings(web));
        TMainForm form;
        form.startWebScreens();
        QCOMPARE(form.Web->isRunning(), running);
        QVERIFY(webLines(form).contains(line));
        QCOMPARE(errorLogLines().size(), logLines);
        // No hand-edited value opens a dialog; each is reported only through the memo.
        QVERIFY(m_home->dialogs().calls().isEmpty());
    }

    void switchedOffServesNothing()
    {
        QVERIFY(writeSettings("ENABLED=0\nPORT=0\nADDRESS=127.0.0.1\n"));
        TMainForm form;
        form.startWebScreens();
        QVERIFY(!form.Web->isRunning());
        QVERIFY(webLines(form).isEmpty());
        // Switched off, no web line is written and the addresses label shows the Disabled text.
        QCOMPARE(group(form)->Addresses->text(), WebTexts::Disabled);
    }

    void capReachedIsAMemoLine()
    {
        QVERIFY(writeSettings("PORT=0\nADDRESS=127.0.0.1\n"));
        TMainForm form;
        form.startWebScreens();
        // The form's server is started again with a cap of two connections; with two sockets open,
        // the cap line must appear, and only once.
        ConnectionGate::Limits limits;
        limits.maxConnections = 2;
        QVERIFY(form.Web->start(limits));
        QTcpSocket first;
        QTcpSocket second;
        first.connectToHost(QHostAddress::LocalHost, form.Web->port());
        second.connectToHost(QHostAddress::LocalHost, form.Web->port());
        QTRY_VERIFY(webLines(form).contains(WebTexts::CapReached.arg(2)));
        QCOMPARE(webLines(form).count(WebTexts::CapReached.arg(2)), 1);
    }
};

QTEST_MAIN(TestWebScreens)
#include "tst_webscreens.moc"
