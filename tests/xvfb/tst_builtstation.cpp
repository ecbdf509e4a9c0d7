// The built station as an operator meets it: the program itself, a separate process on a real X
// server (Xvfb, the xcb platform), started on a fresh database. The PLC settings are typed as real key
// presses, a participant is entered through the "Nevezés" editor, race mode is switched on, the red
// slide is armed, the simulator makes a run, and the database then holds exactly what happened. At the
// end the station is stopped as a log-out stops it, and its settings file says the scoreboard was
// showing.
//
// Everything runs in a network namespace of its own with the loopback interface alone, so whatever the
// station is given to connect to, nothing leaves the machine.

#include "Engine.h"
#include "LoopbackOnly.h"
#include "ProcessPeer.h"
#include "IniFile.h"
#include "Texts.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {

// Why the process could not get a namespace of its own; empty when it has one.
QString g_namespaceProblem;

// The screen as the X server holds it (Xvfb -fbdir writes it as an XWD file), for finding a
// control by its colour as the operator does.
struct Screen
{
    int width = 0;
    int height = 0;
    QList<QRgb> pixels;

    bool read(const QString &fileName)
    {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray d = file.readAll();
        if (d.size() < 100)
            return false;
        const auto field = [&d](int i) { return qFromBigEndian<quint32>(d.constData() + 4 * i); };
        const quint32 headerSize = field(0), bitsPerPixel = field(11), bytesPerLine = field(12), colours = field(19);
        const quint32 byteOrder = field(7);
        width = int(field(4));
        height = int(field(5));
        const qsizetype offset = qsizetype(headerSize) + qsizetype(colours) * 12;
        if (bitsPerPixel != 32 || d.size() < offset + qsizetype(bytesPerLine) * height)
            return false;
        pixels.resize(qsizetype(width) * height);
        for (int y = 0; y < height; ++y) {
            const uchar *line = reinterpret_cast<const uchar *>(d.constData() + offset + qsizetype(bytesPerLine) * y);
            for (int x = 0; x < width; ++x) {
                const uchar *p = line + 4 * x;
                pixels[qsizetype(y) * width + x] = byteOrder == 0 ? qRgb(p[2], p[1], p[0]) : qRgb(p[1], p[2], p[3]);
            }
        }
        return true;
    }
    // Where the first horizontal run of at least `length` pixels of `colour` begins, scanning the
    // area's rows top down: a coloured panel, not an icon.
    QPoint findRun(QRgb colour, const QRect &area, int length) const
    {
        for (int y = area.top(); y <= area.bottom() && y < height; ++y) {
            int run = 0;
            for (int x = area.left(); x <= area.right() && x < width; ++x) {
                run = pixels.at(qsizetype(y) * width + x) == colour ? run + 1 : 0;
                if (run == length)
                    return QPoint(x - length + 1, y);
            }
        }
        return QPoint(-1, -1);
    }
};

} // namespace

class TestBuiltStation : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QProcessEnvironment m_env;
    ProcessPeer m_xvfb;
    ProcessPeer m_sim;
    ProcessPeer m_station;
    QString m_xdotool;

    QString path(const QString &relative) const { return m_dir.filePath(relative); }

    // Runs xdotool on the test's display; its standard output, trimmed.
    QString xdo(const QStringList &args, bool *ok = nullptr)
    {
        QProcess p;
        p.setProcessEnvironment(m_env);
        p.start(m_xdotool, args);
        const bool done = p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (ok)
            *ok = done;
        if (!done)
            qWarning().noquote() << "xdotool" << args.join(QLatin1Char(' ')) << "failed:" << p.readAllStandardError();
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    // The id of the visible window with exactly this title, once it is there.
    QString window(const QString &title)
    {
        return xdo({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                    QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$')})
            .section(QLatin1Char('\n'), 0, 0);
    }

    int visibleStationWindows()
    {
        bool ok = false;
        const QString out = xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--class"),
                                 QStringLiteral("^station$")},
                                &ok);
        return out.isEmpty() ? 0 : int(out.split(QLatin1Char('\n')).size());
    }

    void keys(const QStringList &names) { xdo(QStringList{QStringLiteral("key")} + names); }
    void type(const QString &text) { xdo({QStringLiteral("type"), text}); }
    void click(const QPoint &at)
    {
        xdo({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()), QString::number(at.y()),
             QStringLiteral("click"), QStringLiteral("1")});
    }

    Screen screen()
    {
        Screen s;
        if (!s.read(path(QStringLiteral("fb/Xvfb_screen0"))))
            qWarning("the screen could not be read");
        return s;
    }

    // The station's database, opened with its password as any program may open it.
    QList<QStringList> rows(const QString &sql)
    {
        Engine db;
        db.setConnectionString(Texts::connectionString(path(QStringLiteral("station/ADATOK/Lejtra.mdb"))));
        QString error;
        Engine::Result result;
        if (!db.open(&error) || !db.query(sql, {}, &result, &error))
            return {{QStringLiteral("error: ") + error}};
        QList<QStringList> out;
        for (const QVariantList &row : std::as_const(result.rows)) {
            QStringList cells;
            for (const QVariant &v : row)
                cells << v.toString();
            out << cells;
        }
        return out;
    }


private Q_SLOTS:
    void initTestCase()
    {
        if (!g_namespaceProblem.isEmpty())
            QSKIP(qPrintable(QStringLiteral("The built station is only run in a network namespace with loopback alone; ")
                             + g_namespaceProblem));

        m_xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        QVERIFY2(!m_xdotool.isEmpty() && !xvfb.isEmpty(), "Xvfb and xdotool are needed (scripts/install-deps)");
        QVERIFY(m_dir.isValid());

        // An X server on a free display: it names the display it took on its standard output.
        QVERIFY(QDir().mkpath(path(QStringLiteral("fb"))));
        m_xvfb.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                            QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                            QStringLiteral("-fbdir"), path(QStringLiteral("fb"))},
                     QProcessEnvironment::systemEnvironment());
        QTRY_VERIFY_WITH_TIMEOUT(!m_xvfb.lines.isEmpty() || m_xvfb.process.state() == QProcess::NotRunning, 30000);
        QVERIFY2(!m_xvfb.lines.isEmpty(), "Xvfb did not start");
        const QString display = QLatin1Char(':') + m_xvfb.lines.first();

        // A home of the test's own: the main window's placement file goes there.
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("DISPLAY"), display);
        m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_env.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("home/config")));
        m_env.remove(QStringLiteral("XAUTHORITY"));
        m_env.remove(QStringLiteral("SESSION_MANAGER"));
    }

    void cleanup()
    {
        // A failed run's folder (the screen as the X server held it, settings file, database) is kept.
        if (QTest::currentTestFailed()) {
            m_dir.setAutoRemove(false);
            qWarning().noquote() << "the failed run's folder is kept:" << m_dir.path();
        }
    }

    void cleanupTestCase()
    {
        m_station.stop();
        m_sim.stop();
        m_xvfb.stop();
    }

    void operatorRunsARace()
    {
        // The PLC: the simulator on a free loopback port.
        m_sim.start(QStringLiteral(PLCSIM_PATH),
                    {QStringLiteral("--address"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QStringLiteral("0"),
                     QStringLiteral("--input-base"), QStringLiteral("100"), QStringLiteral("--output-base"), QStringLiteral("200")},
                    m_env);
        const QString listening = m_sim.waitFor(QStringLiteral("listening "));
        QVERIFY2(!listening.isEmpty(), "the simulator did not start");
        const QString port = listening.section(QLatin1Char(' '), 2, 2);

        // The station in a folder of its own: its settings file and database live beside the program.
        // Only the PLC's port is given beforehand; the rest is typed.
        QVERIFY(QDir().mkpath(path(QStringLiteral("station"))));
        const QString program = path(QStringLiteral("station/station"));
        QVERIFY(QFile::copy(QStringLiteral(STATION_PATH), program));
        QFile ini(path(QStringLiteral("station/station.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly) && ini.write(QStringLiteral("[PLC]\nPORT=%1\n").arg(port).toUtf8()) > 0);
        ini.close();
        m_station.start(program, {}, m_env);

        // The scoreboard is shown at the end of the start-up: then the station takes input. It goes
        // to the screen on the right, as it would to the spectators' screen.
        const QString board = window(QStringLiteral("Lejtra eredményjelző"));
        const QString main = window(QStringLiteral("Lejtraverseny"));
        QVERIFY2(!board.isEmpty() && !main.isEmpty(), "the station's windows did not appear");
        xdo({QStringLiteral("windowmove"), QStringLiteral("--sync"), board, QStringLiteral("920"), QStringLiteral("0")});
        xdo({QStringLiteral("windowmove"), QStringLiteral("--sync"), main, QStringLiteral("0"), QStringLiteral("0")});
        xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), main});
        click(QPoint(20, 20)); // the first page's tab: the window is the operator's now

        // "Beállítások": the page starts at "Ip"; the PLC's address and register bases, each confirmed
        // as an operator does.
        keys({QStringLiteral("ctrl+Tab"), QStringLiteral("ctrl+Tab")});
        type(QStringLiteral("127.0.0.1"));
        keys({QStringLiteral("Return"), QStringLiteral("Tab")});
        type(QStringLiteral("100"));
        keys({QStringLiteral("Tab")});
        type(QStringLiteral("200"));
        keys({QStringLiteral("Tab")});
        QTRY_COMPARE_WITH_TIMEOUT(rows(QStringLiteral("SELECT Ip, InpAddr, OutAddr FROM Settings")),
                                  (QList<QStringList>{{"127.0.0.1", "100", "200"}}), 20000);
        QVERIFY(!m_sim.waitFor(QStringLiteral("connected")).isEmpty());

        // "Verseny": a participant through the "Nevezés" editor; the start number is offered.
        keys({QStringLiteral("ctrl+shift+Tab"), QStringLiteral("ctrl+shift+Tab"), QStringLiteral("space")});
        const QString editor = window(QStringLiteral("Új Csuszok adat"));
        QVERIFY2(!editor.isEmpty(), "the record editor did not open");
        xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), editor});
        keys({QStringLiteral("Tab")});
        type(QStringLiteral("Kiss Anna"));
        keys({QStringLiteral("Tab"), QStringLiteral("Return")}); // Tab reaches "Rendben"
        QTRY_COMPARE_WITH_TIMEOUT(rows(QStringLiteral("SELECT CsuszoID, Rajtszám, Név FROM Csúszók")),
                                  (QList<QStringList>{{"1", "1", "Kiss Anna"}}), 20000);

        // Race mode: "Verseny!" is the sixth button of the tool bar; the focus is back on the first.
        QTRY_VERIFY_WITH_TIMEOUT(visibleStationWindows() == 2, 20000);
        xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), main});
        keys({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"),
              QStringLiteral("Tab"), QStringLiteral("space")});
        QVERIFY(!m_sim.waitFor(QStringLiteral("outputs 1 1 0")).isEmpty());

        // The red slide's box and OK button stand at the left of the red head, found on the screen.
        const QPoint red = screen().findRun(qRgb(255, 0, 0), QRect(0, 0, 900, 400), 200);
        QVERIFY2(red.x() >= 0, "the red slide's head is not on the screen");
        click(red + QPoint(30, 16)); // the start-number box: its list opens on the first row
        QTRY_VERIFY_WITH_TIMEOUT(visibleStationWindows() == 3, 20000);
        keys({QStringLiteral("Return")});
        QTRY_VERIFY_WITH_TIMEOUT(visibleStationWindows() == 2, 20000);
        click(red + QPoint(2 + 68 + 2 + 10, 16)); // OK
        QVERIFY(!m_sim.waitFor(QStringLiteral("armed 1")).isEmpty());

        // The run.
        m_sim.send(QStringLiteral("run 1 1234"));
        QVERIFY(!m_sim.waitFor(QStringLiteral("answered 1"), 30000).isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(rows(QStringLiteral("SELECT CsuszoID, Idő, Lejtra FROM Csúszás")),
                                  (QList<QStringList>{{"1", "1899-12-30 00:00:12.340", "piros"}}), 20000);

        // Stopped as a log-out stops it: the close sequence runs, and the scoreboard was showing.
        m_station.process.terminate();
        QVERIFY(m_station.process.waitForFinished(30000));
        QCOMPARE(m_station.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_station.process.exitCode(), 0);
        const IniFile stored(path(QStringLiteral("station/station.ini")));
        QCOMPARE(stored.readString(QStringLiteral("TTVForm"), QStringLiteral("Visible")), QStringLiteral("1"));
        QCOMPARE(rows(QStringLiteral("SELECT Ip, InpAddr, OutAddr FROM Settings")), (QList<QStringList>{{"127.0.0.1", "100", "200"}}));
        QCOMPARE(rows(QStringLiteral("SELECT count(*) FROM Csúszás")), (QList<QStringList>{{"1"}}));
    }
};

int main(int argc, char *argv[])
{
    g_namespaceProblem = LoopbackOnly::enter();
    QCoreApplication app(argc, argv);
    TestBuiltStation test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_builtstation.moc"
