// The main window: its controls and names, the start-up sequence on good and bad databases and
// settings files, re-activation, the close sequence, the stored placement and column widths, the
// event memo and the PLC wiring (state caption, memo lines, settings edits, connecting).

#include "AppPaths.h"
#include "SettingsKeys.h"
#include "Clock.h"
#include "DockPanel.h"
#include "DatabaseStartup.h"
#include "Engine.h"
#include "ErrorLog.h"
#include "LaneCycle.h"
#include "MainFrm.h"
#include "RaceTime.h"
#include "RunRecorder.h"
#include "ScriptedDialogs.h"
#include "ShellTexts.h"
#include "TVFrm.h"
#include "Texts.h"
#include "TimingTexts.h"
#include "UiTexts.h"
#include "VersionText.h"

#include "../store/PrivateMounts.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>

#include <memory>

namespace T = ShellTexts;
using State = TraModBusTCPClient::SocketState;

// Qt Test fixture for the main window. Each test slot builds a fresh TMainForm, usually wrapped in
// a Station, drives it, and then checks the status texts, the scripted dialog texts, the error-log
// lines, the settings file bytes and the database contents. init moves AppPaths and
// XDG_CONFIG_HOME into a new temporary folder so no test sees the files of another; cleanup puts
// both back.
class TestMainForm : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Dialogs go through this object. Tests read back what was shown with texts() and calls(), and
    // script answers with answerColor and answerQuestion. It is made anew in init, so each test
    // starts with nothing recorded.
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    // Saved by init so cleanup can restore them. An empty saved value is restored by unsetting the
    // variable, not by setting it to an empty string.
    QByteArray m_oldConfigHome;
    QString m_oldCurrent;

    // Absolute path of an entry inside this test's temporary folder.
    QString path(const QString &relative) const { return m_dir->filePath(relative); }
    // Follows AppPaths, so it points into the temporary tree after init and wherever a test later
    // moves AppPaths with overrideForTests.
    QString settingsFile() const { return AppPaths::settingsFile(); }
    // Where the tests expect the start-up to put the database when the settings file names none.
    QString defaultDatabase() const { return path(QStringLiteral("ADATOK/Lejtra.mdb")); }

    // Makes the parent folders first, so a file can be written at any depth. Returns true only
    // when the open succeeds and every byte given is written.
    bool writeFile(const QString &fileName, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(fileName).absolutePath());
        QFile file(fileName);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    // A missing or unreadable file and an empty file both give empty bytes, so comparisons built
    // on this cannot tell them apart.
    QByteArray readFile(const QString &fileName) const
    {
        QFile file(fileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A first start on the database the settings file names, with one participant entered.
    void firstStartWithParticipant(const QString &name)
    {
        // The station lives only inside this helper, so its form is destroyed on return. That
        // leaves the database with one CsuszokT row, closed, for the test's next Station to
        // reopen.
        Station first;
        first.form->FormActivate();
        // A QCOMPARE or QVERIFY failing in a helper returns from the helper only; the failure is
        // recorded and the calling test goes on.
        QCOMPARE(m_dialogs->texts(), QStringList());
        DataSet *p = first.form->Data->CsuszokT;
        // Chained with && so the first failing step stops the chain and the whole row counts as
        // one check. Start number 7 goes with the given name.
        QVERIFY(p->append() && p->setValue(QStringLiteral("Rajtszám"), 7) && p->setValue(QStringLiteral("Név"), name) && p->post());
    }

    // Lines are split on CRLF and the empty pieces are dropped, such as the one after the final
    // CRLF, so the count equals the number of entries written. A missing log gives an empty list.
    QStringList errorLogLines() const
    {
        QFile file(ErrorLog::fileName());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
        lines.removeAll(QString());
        return lines;
    }

    // A main window with a stand-in scoreboard; the status texts and executed statements recorded.
    struct Station
    {
        // Assigned to form->Scoreboard in the constructor in place of a real TTVForm;
        // verifyRunning checks that the start-up made it visible.
        QWidget scoreboard;
        // Members are initialised in declaration order, so form must stay above status, whose spy
        // needs form.get(). Being declared after scoreboard, the form is also destroyed before the
        // widget it points to.
        std::unique_ptr<TMainForm> form = std::make_unique<TMainForm>();
        // Each emission of statusShown is one entry; its first argument is the status text.
        QSignalSpy status{form.get(), &TMainForm::statusShown};
        // Every SQL text the connection reports through statementExecuted, in execution order,
        // from construction onward.
        QStringList statements;

        Station()
        {
            // Set before any FormActivate, so the start-up shows this widget.
            form->Scoreboard = &scoreboard;
            QObject::connect(form->Data->Connection, &Engine::statementExecuted,
                             [this](const QString &statement) { statements.append(statement); });
        }
        // Keeps emission order, because the tests compare whole ordered lists of status texts.
        QStringList statusTexts() const
        {
            QStringList texts;
            for (const QList<QVariant> &args : status)
                texts.append(args.at(0).toString());
            return texts;
        }
        // Counts CREATE TABLE statements, ignoring case. 6 means every table was made and 0 means
        // the database already had them.
        int created() const
        {
            return int(std::count_if(statements.cbegin(), statements.cend(), [](const QString &s) {
                return s.startsWith(QStringLiteral("CREATE TABLE"), Qt::CaseInsensitive);
            }));
        }
        // What every start must end with, whatever failed on the way.
        void verifyRunning() const
        {
            // Each QVERIFY here returns only from this method on failure, so the calling test
            // keeps running its later checks.
            QVERIFY(form->startupDone());
            QVERIFY(scoreboard.isVisible());
            QVERIFY(form->Timer1->isActive());
            // The same 500 the layout test expects before the start: the start-up must not change
            // the interval.
            QCOMPARE(form->Timer1->interval(), 500);
            // Index 0 is the race page, "Verseny".
            QCOMPARE(form->Pages->currentIndex(), 0);
            // Info shows "..." as constructed and must be blank once the start-up has finished.
            QCOMPARE(form->Info->text(), QString());
            // Exactly one row in each memory table after any start, and Mem1T is left in Browse
            // with no edit pending.
            QCOMPARE(form->Data->Mem1T->recordCount(), 1);
            QCOMPARE(form->Data->Mem2T->recordCount(), 1);
            QCOMPARE(form->Data->Mem1T->state(), DataSet::State::Browse);
        }
    };

    // One "opening" status text per data set, in the exact order the start-up is expected to open
    // them; the start-up sequences below are compared against this list as a whole.
    static QStringList openTexts()
    {
        QStringList texts;
        for (const char *name : {"CsuszokT", "CsuszasT", "Rangsor1T", "Rangsor2T", "VersenyT", "SettingsT", "IndulokT",
                                 "JavitasokT"})
            texts.append(T::statusOpen(QLatin1String(name)));
        return texts;
    }

private Q_SLOTS:
    void init()
    {
        // A new temporary folder for each test; resetting m_dir in cleanup removes it together
        // with everything below it.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // From here on, settingsFile and defaultDatabase resolve inside the temporary folder.
        AppPaths::overrideForTests(m_dir->path());
        // The main window's placement file lives in the user's configuration folder: keep it here.
        m_oldConfigHome = qgetenv("XDG_CONFIG_HOME");
        // Points at a folder under the temporary one that is not made here.
        qputenv("XDG_CONFIG_HOME", path(QStringLiteral("config")).toUtf8());
        // Saved because the "nofolder" case changes the current folder.
        m_oldCurrent = QDir::currentPath();
        m_dialogs = std::make_unique<ScriptedDialogs>();
    }

    void cleanup()
    {
        // Dialogs are dropped first, then the fixed clock source used by
        // backgroundExceptionIsAMemoLine is cleared.
        m_dialogs.reset();
        Clock::setSourceForTests({});
        // The current folder goes back before the temporary folder is removed, because the
        // "nofolder" case made that folder current.
        QDir::setCurrent(m_oldCurrent);
        if (m_oldConfigHome.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", m_oldConfigHome);
        m_dir.reset();
    }

    // Checks the window as constructed, without FormActivate: title, size, font, every named
    // control, captions, extents, lamp settings, timers and the PLC client's defaults.
    void layoutHasEveryControlUnderItsName()
    {
        TMainForm form;
        QCOMPARE(form.windowTitle(), QStringLiteral("Lejtraverseny"));
        QCOMPARE(form.size(), QSize(903, 769));
        QCOMPARE(form.font().pixelSize(), 11);
        QCOMPARE(form.Info->text(), QStringLiteral("..."));

        // Each name must resolve through findChild, so renaming a control's objectName breaks this
        // test and any other lookup by name.
        const QStringList names{
            "Info", "Pages", "TabSheet1", "TabSheet2", "TabSheet5", "ToolBar1", "ToolButton1", "ToolButton2",
            "ToolButton8", "ToolButton4", "ToolButton5", "ToolButton3", "VersenyVanBtn", "ToolButton7", "ToolButton6",
            "CsuszokPanel", "CsuszokGrid", "Rangsor1Panel", "Panel4", "Rajtszam1", "OkBtn1", "Ido1", "Panel6",
            "Szirena1", "PirosLampa1", "ZoldLampa1", "DBText1", "RxDBGrid1", "Rangsor2Panel", "Panel5", "Rajtszam2",
            "SpeedButton2", "Ido2", "Panel7", "Szirena2", "PirosLampa2", "ZoldLampa2", "DBText2", "RxDBGrid3",
            "CsuszasokGrid", "VersenyGrid", "RxDBGrid2", "Panel1", "Panel2", "Version", "cxDBTextEdit1",
            "cxDBSpinEdit1", "cxDBSpinEdit2", "PortOpen", "PlcOk", "Label16", "T1", "T2", "H1", "H2", "X1", "X2",
            "Answer1", "Answer2", "Answer3", "Panel3", "Memo"};
        for (const QString &name : names) {
            QWidget *w = form.findChild<QWidget *>(name);
            QVERIFY2(w, qPrintable(name));
        }
        // Screen readers and GUI automation find every control we named.
        const QList<QWidget *> all = form.findChildren<QWidget *>();
        // Unnamed widgets and Qt's own "qt_" children are skipped; every other named widget must
        // carry an accessible name.
        for (QWidget *w : all) {
            if (!w->objectName().isEmpty() && !w->objectName().startsWith(QStringLiteral("qt_")))
                QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
        }

        QCOMPARE(form.Pages->count(), 3);
        const QStringList pages{"Verseny", "Archívum", "Beállítások"};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(form.Pages->tabText(i), pages.at(i));
            // Each of the three tabs must also have an icon.
            QVERIFY(!form.Pages->tabIcon(i).isNull());
        }
        // Each caption must also be that button's accessible name, and each button needs an icon.
        const QList<std::pair<QToolButton *, QString>> buttons{
            {form.ToolButton1, "Nevezés"},  {form.ToolButton2, "Javít"},   {form.ToolButton8, "Töröl"},
            {form.ToolButton4, "Lista"},    {form.ToolButton5, "Archiválás"}, {form.VersenyVanBtn, "Verseny!"},
            {form.ToolButton7, "Szabad pálya"}};
        for (const auto &[button, caption] : buttons) {
            QCOMPARE(button->text(), caption);
            QCOMPARE(button->accessibleName(), caption);
            QVERIFY(!button->icon().isNull());
        }
        // ToolButton7 starts checked. Clicking VersenyVanBtn checks it and unchecks ToolButton7,
        // so the two act as one exclusive pair.
        QVERIFY(form.ToolButton7->isChecked());
        QVERIFY(!form.VersenyVanBtn->isChecked());
        form.VersenyVanBtn->click();
        QVERIFY(form.VersenyVanBtn->isChecked());
        QVERIFY(!form.ToolButton7->isChecked());

        // Default column extents. closeSequence expects 245 to be saved, and the splitter test
        // starts from 243.
        QCOMPARE(form.RaceColumns->extent(form.CsuszokPanel), 245);
        QCOMPARE(form.RaceColumns->extent(form.Rangsor1Panel), 243);
        QCOMPARE(form.RaceColumns->extent(form.Rangsor2Panel), 239);
        QCOMPARE(form.Panel4->height(), 36);
        QCOMPARE(form.Rajtszam1->width(), 68);
        QCOMPARE(form.OkBtn1->size(), QSize(23, 28));
        QCOMPARE(form.Szirena1->size(), QSize(13, 25));
        QCOMPARE(form.Szirena1->Color_Light(), TColor::clAqua);
        QCOMPARE(form.PirosLampa2->Color_Light(), 10930928);
        QCOMPARE(form.ZoldLampa2->Color(), TColor::clGreen);
        QCOMPARE(form.PortOpen->size(), QSize(16, 16));
        QVERIFY(!form.PortOpen->Active());
        QCOMPARE(form.Ido1->font().pixelSize(), 16);
        QVERIFY(form.Ido1->font().bold());
        QCOMPARE(form.Panel1->width(), 156);
        QCOMPARE(form.Panel3->width(), 208);
        QCOMPARE(form.Panel1->caption(), QString());
        QCOMPARE(form.T1->text(), QStringLiteral("0"));
        QVERIFY(form.T1->isReadOnly());
        QVERIFY(form.Answer1->isReadOnly());
        QVERIFY(form.Memo->isReadOnly());
        // The memo is capped at MemoLineLimit blocks; memoKeepsTheNewestLines checks what is kept
        // past the cap.
        QCOMPARE(form.Memo->maximumBlockCount(), TMainForm::MemoLineLimit);

        // Neither timer runs before the start-up; verifyRunning expects Timer1 active afterwards.
        QVERIFY(!form.Timer1->isActive());
        QCOMPARE(form.Timer1->interval(), 500);
        QVERIFY(!form.TimeOutTimer->isActive());
        QCOMPARE(form.TimeOutTimer->interval(), 500);
        // The port is held as text. connectUsesTheSettingsRowAndThePortOfTheSettingsFile checks
        // that PORT in the settings file replaces it.
        QCOMPARE(form.Plc->Port(), QStringLiteral("502"));
        QCOMPARE(form.Plc->Proto(), QStringLiteral("tcp"));
        QCOMPARE(form.Plc->TimeOut(), 500u);
        // The form's IniFile is bound to the same path AppPaths gives the tests.
        QCOMPARE(form.IniFile->fileName(), settingsFile());
    }

    void firstStartCreatesEverything()
    {
        // Precondition: no settings file, so the start-up must make the default database and
        // record its path.
        QVERIFY(!QFile::exists(settingsFile()));
        Station s;
        s.form->FormActivate();

        // Opening, then creating (the file did not exist), then opening again, then one text per
        // data set, then an empty text that clears the status. secondStartCreatesNothing expects
        // the same list without the creating step.
        QCOMPARE(s.statusTexts(), QStringList({T::StatusOpening, T::StatusCreating, T::StatusOpening}) + openTexts()
                                      + QStringList{QString()});
        // The chosen default path is written back into the new settings file.
        QCOMPARE(IniFile(settingsFile()).readString(SettingsKeys::SectionDatabase, SettingsKeys::KeyFileName), defaultDatabase());
        QVERIFY(QFileInfo(path(QStringLiteral("ADATOK"))).isDir());
        QVERIFY(QFile::exists(defaultDatabase()));
        QStringList tables;
        QString error;
        QVERIFY2(s.form->Data->Connection->tableNames(&tables, &error), qPrintable(error));
        tables.sort();
        // Eight data sets are opened but only six table names are listed, so the two Rangsor sets
        // are not among these tables.
        QCOMPARE(tables, QStringList({"Csúszás", "Csúszók", "Indulók", "Javítások", "Settings", "Verseny"}));
        QCOMPARE(s.created(), 6);
        QCOMPARE(m_dialogs->texts(), QStringList());
        // A start without failures writes no error log at all.
        QVERIFY(!QFile::exists(ErrorLog::fileName()));
        // Neither slide waits to be zeroed after the start; reactivationRunsNothing arms the red
        // one.
        QVERIFY(!s.form->Cycle->NullaraVar(LaneCycle::Slide::Red));
        QVERIFY(!s.form->Cycle->NullaraVar(LaneCycle::Slide::Yellow));
        QCOMPARE(s.form->Version->text(), VersionText());
        s.verifyRunning();
    }

    void secondStartCreatesNothing()
    {
        {
            Station first;
            first.form->FormActivate();
        }
        const QByteArray settings = [this] {
            QFile f(settingsFile());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        Station s;
        s.form->FormActivate();
        QCOMPARE(s.statusTexts(), (QStringList{T::StatusOpening, T::StatusOpening} + openTexts() + QStringList{QString()}));
        QCOMPARE(s.created(), 0);
        QCOMPARE(m_dialogs->texts(), QStringList());
        QFile f(settingsFile());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), settings); // nothing written back
        s.verifyRunning();
    }

    void databasePathFromSettings_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("database"); // relative to the executable's folder
        QTest::addColumn<bool>("writtenBack");

        // In "settings", '@' stands for the temporary folder. "writtenBack" true means the
        // start-up must store the default path. False means the file must stay byte for byte as
        // written.
        QTest::newRow("no settings file") << QByteArray() << "ADATOK/Lejtra.mdb" << true;
        QTest::newRow("empty FILENAME") << QByteArray("[DATABASE]\r\nFILENAME=\r\n") << "ADATOK/Lejtra.mdb" << true;
        QTest::newRow("other sections only")
            << QByteArray("[COLOR]\r\nHÁTTÉR=255\r\n") << "ADATOK/Lejtra.mdb" << true;
        // Binary bytes that parse as no INI at all still lead to the default database, with no
        // dialog.
        QTest::newRow("not INI at all") << QByteArray("\x01\x02 this is\nnot = [an ini\n\xff\xfe") << "ADATOK/Lejtra.mdb"
                                        << true;
        // The folders deep/er do not exist yet; the start-up must make both.
        QTest::newRow("own path, folder to make")
            << QByteArray("[DATABASE]\r\nFILENAME=@/deep/er/verseny.mdb\r\n") << "deep/er/verseny.mdb" << false;
        // Blank lines, spaces inside the brackets and spaces around the key and value are all
        // ignored, and the value is trimmed to the path.
        QTest::newRow("hand edited spacing")
            << QByteArray("\r\n\r\n  [ DATABASE ]  \r\n\r\n   FILENAME   =   @/kézi/adat.mdb   \r\n\r\n")
            << "kézi/adat.mdb" << false;
    }

    void databasePathFromSettings()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QString, database);
        QFETCH(bool, writtenBack);
        settings.replace('@', m_dir->path().toUtf8());
        // Only the "no settings file" row has empty bytes; the "empty FILENAME" row still writes a
        // file.
        if (!settings.isEmpty())
            QVERIFY(writeFile(settingsFile(), settings));

        Station s;
        s.form->FormActivate();
        QCOMPARE(m_dialogs->texts(), QStringList());
        QVERIFY(QFile::exists(path(database)));
        const QString stored = IniFile(settingsFile()).readString(SettingsKeys::SectionDatabase, SettingsKeys::KeyFileName);
        QCOMPARE(stored, path(database));
        // Each row starts from a database that does not exist, so all six tables are made.
        QCOMPARE(s.created(), 6);
        // The hand-spaced row is where any rewrite would show: its odd spacing would not survive
        // one.
        if (!writtenBack) {
            QFile f(settingsFile());
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), settings);
        }
        // What else the file held survives the write-back.
        if (settings.contains("HÁTTÉR"))
            QCOMPARE(IniFile(settingsFile()).readInteger(SettingsKeys::SectionColor, SettingsKeys::KeyBackground, 0), 255);
        s.verifyRunning();
    }

    void badDatabaseIsLoggedAndStartUpGoesOn_data()
    {
        QTest::addColumn<QString>("kind");
        // Each prefix must open one dialog text, one per failing step, in order. After a failed
        // connection, every table open is still attempted and reported.
        QTest::addColumn<QStringList>("prefixes"); // of the error lines, in order

        const QStringList tables{"OpenTable error CsuszokT: ", "OpenTable error CsuszasT: ", "Rangsor1T.Open: ",
                                 "Rangsor2T.Open: ",           "OpenTable error VersenyT: ", "OpenTable error SettingsT: ",
                                 "OpenTable error IndulokT: ", "OpenTable error JavitasokT: "};
        QTest::newRow("corrupt file") << "corrupt" << QStringList{"Connection open error: "} + tables;
        QTest::newRow("file cannot be created")
            << "uncreatable"
            << QStringList{"UserDb directory error: ", "AdoCatalog create error: ", "Connection open error: "} + tables;
        QTest::newRow("executable folder not writable")
            << "unwritable"
            << QStringList{"UserDb directory error: ", "AdoCatalog create error: ", "Connection open error: "} + tables;
        QTest::newRow("path without a folder") << "nofolder" << QStringList{"UserDb directory error: "};
        QTest::newRow("file locked by another program") << "locked" << QStringList{"Connection open error: "} + tables;
    }

    void badDatabaseIsLoggedAndStartUpGoesOn()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, prefixes);
        // Only the "unwritable" case turns this off, because there the error log itself cannot be
        // written.
        bool logWritable = true;
        if (kind == QLatin1String("corrupt")) {
            // 8192 bytes of 'x' at the default path: a file exists, but no database opens from it.
            QVERIFY(writeFile(defaultDatabase(), QByteArray(8192, 'x')));
        } else if (kind == QLatin1String("uncreatable")) {
            // The database's folder would have to be made below an ordinary file.
            QVERIFY(writeFile(path(QStringLiteral("plain")), "not a folder"));
            // The settings file names a path below "plain", which is a file, so the database
            // folder cannot be made.
            QVERIFY(writeFile(settingsFile(), "[DATABASE]\nFILENAME=" + path(QStringLiteral("plain/db/x.mdb")).toUtf8() + '\n'));
        } else if (kind == QLatin1String("unwritable")) {
            // Nothing can be created below a file, not even by an administrator.
            QVERIFY(writeFile(path(QStringLiteral("plain")), "not a folder"));
            // Everything AppPaths places now sits below a plain file, so nothing there can be
            // created, the error log included.
            AppPaths::overrideForTests(path(QStringLiteral("plain/bin")));
            logWritable = false;
        } else if (kind == QLatin1String("nofolder")) {
            // The path is used as written: relative to the current folder.
            QVERIFY(writeFile(settingsFile(), "[DATABASE]\nFILENAME=Lejtra.mdb\n"));
            // With the current folder set to the temporary folder, the relative "Lejtra.mdb" lands
            // at path("Lejtra.mdb").
            QDir::setCurrent(m_dir->path());
        }

        // Another program holding the database exclusively, for as long as the start-up runs.
        Engine locker;
        // The locker lives until the test returns and is destroyed after Station s, so its hold
        // outlasts the whole start-up.
        if (kind == QLatin1String("locked")) {
            QVERIFY(QDir().mkpath(path(QStringLiteral("ADATOK"))));
            // Built with the same connection-string helper and password the station uses, so both
            // open the same file the same way.
            locker.setConnectionString(Texts::connectionString(defaultDatabase(), Texts::DatabasePassword));
            QString error;
            QVERIFY2(locker.createDatabase(&error) && locker.open(&error), qPrintable(error));
            // Exclusive locking mode plus an exclusive transaction that is left open keep the
            // station's own connection out of the file.
            QVERIFY2(locker.execute(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"), &error), qPrintable(error));
            QVERIFY2(locker.execute(QStringLiteral("BEGIN EXCLUSIVE"), &error), qPrintable(error));
        }

        Station s;
        s.form->FormActivate();

        const QStringList shown = m_dialogs->texts();
        // The counts must match exactly: one dialog per failing step and nothing more.
        QCOMPARE(shown.size(), prefixes.size());
        for (int i = 0; i < prefixes.size(); ++i) {
            QVERIFY2(shown.at(i).startsWith(prefixes.at(i)), qPrintable(shown.at(i)));
            // No dialog text may contain the database password from the connection string.
            QVERIFY2(!shown.at(i).contains(Texts::DatabasePassword), qPrintable(shown.at(i)));
        }
        if (logWritable) {
            // One line per failing step, in order, each with its time stamp and the same text.
            const QStringList lines = errorLogLines();
            QCOMPARE(lines.size(), prefixes.size());
            for (int i = 0; i < lines.size(); ++i) {
                // Each log line is " > ", its time stamp, " < ", then the same text the dialog
                // showed for that step.
                QVERIFY2(lines.at(i).startsWith(QStringLiteral(" > ")), qPrintable(lines.at(i)));
                QVERIFY2(lines.at(i).endsWith(QStringLiteral(" < ") + shown.at(i)), qPrintable(lines.at(i)));
            }
        } else {
            // When the log cannot be written, each dialog text instead carries the Hungarian note
            // that the error log is not writable.
            for (const QString &text : shown)
                QVERIFY(text.contains(QStringLiteral("A hibanapló nem írható")));
        }
        if (kind == QLatin1String("locked"))
            QVERIFY2(shown.first().contains(QStringLiteral("locked")), qPrintable(shown.first()));
        if (kind == QLatin1String("corrupt")) // the station's own words are the operator's language
            QVERIFY2(shown.first().contains(Texts::EngineCannotOpen.section(QLatin1Char('('), 0, 0)), qPrintable(shown.first()));
        if (kind == QLatin1String("nofolder")) {
            QVERIFY(QFile::exists(path(QStringLiteral("Lejtra.mdb"))));
            QCOMPARE(s.created(), 6);
        }
        // Whatever failed, every case must still end with the station running.
        s.verifyRunning();
    }

    // One byte that is not UTF-8 elsewhere in the file: the database path with its "ő" reads as it
    // is, the same database opens, nothing is created at a garbled path, nothing is written back.
    void strayByteKeepsTheDatabase()
    {
        // The folder name holds a non-ASCII letter, so its UTF-8 bytes in the settings file
        // matter.
        const QByteArray folder = path(QStringLiteral("Lejtő adatok")).toUtf8();
        QVERIFY(writeFile(settingsFile(), "[DATABASE]\nFILENAME=" + folder + "/Lejtra.mdb\n"));
        firstStartWithParticipant(QStringLiteral("Őri Ödön"));
        // The appended section goes after whatever the first start wrote, so the stray byte sits
        // after the database line.
        const QByteArray edited = readFile(settingsFile()) + "[TTVForm]\nPirosIdo_FontName=Times New Rom\xE1n\n";
        QVERIFY(writeFile(settingsFile(), edited));
        // Listing of the temporary folder; the later comparison shows no folder or file appeared
        // at a misread path.
        const QStringList before = QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

        Station s;
        s.form->FormActivate();
        QCOMPARE(m_dialogs->texts(), QStringList());
        QCOMPARE(s.created(), 0);
        QCOMPARE(s.form->Data->CsuszokT->recordCount(), 1);
        QCOMPARE(s.form->Data->CsuszokT->value(QStringLiteral("Név")).toString(), QStringLiteral("Őri Ödön"));
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        s.verifyRunning();
        // The close must succeed and leave the file identical, stray byte included.
        QVERIFY(s.form->close());
        QCOMPARE(readFile(settingsFile()), edited);
    }

    // A settings file written on Windows (its lines in code page 1250): the path and the
    // scoreboard's colour read right. A path that names nothing is reported and not created.
    void windowsSettingsFile_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::newRow("the database is there") << true;
        QTest::newRow("nothing at that path") << false;
    }

    void windowsSettingsFile()
    {
        QFETCH(bool, exists);
        const QString database = path(QStringLiteral("Lejtő/Lejtra.mdb"));
        // Only the "exists" row makes the database and one participant at the UTF-8 path first.
        if (exists) {
            QVERIFY(writeFile(settingsFile(), "[DATABASE]\nFILENAME=" + database.toUtf8() + '\n'));
            firstStartWithParticipant(QStringLiteral("Anna"));
        }
        // The same folder, written as the Windows file would have it, plus the COLOR section's
        // background key in that code page.
        QByteArray windows = "[DATABASE]\r\nFILENAME=" + path(QStringLiteral("Lejt\x01/Lejtra.mdb")).toUtf8()
                             + "\r\n[COLOR]\r\nH\xC1TT\xC9R=255\r\n";
        // The placeholder is swapped in after toUtf8, so the file gets the single code-page byte
        // rather than the two-byte UTF-8 form.
        windows.replace('\x01', '\xF5'); // "ő" in the Windows code page
        QVERIFY(writeFile(settingsFile(), windows));

        TMainForm form;
        TTVForm board;
        form.attachScoreboard(&board);
        form.FormActivate();
        // Activating the scoreboard makes it read its colour from the settings file, and the
        // code-page key must yield clRed.
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(&board, &activate);
        QCOMPARE(board.color(), qint32(TColor::clRed));
        if (exists) {
            QCOMPARE(m_dialogs->texts(), QStringList());
            QCOMPARE(form.Data->CsuszokT->recordCount(), 1);
        } else {
            QVERIFY(!m_dialogs->texts().isEmpty());
            // The dialog names the path decoded correctly, and the folder is neither made nor
            // connected to.
            QCOMPARE(m_dialogs->texts().first(), T::DatabasePathDoubtful.arg(database));
            QVERIFY(!QFileInfo::exists(path(QStringLiteral("Lejtő"))));
            QVERIFY(!form.Data->Connection->isOpen());
        }
        // In both rows the start-up writes nothing back into the Windows file.
        QCOMPARE(readFile(settingsFile()), windows);
        // The scoreboard saves its layout into the same file: the lines it did not change keep
        // their bytes, in their code page.
        board.show();
        // Closing the board saves its layout into the file. The original bytes must stay as its
        // prefix, with the new lines after them.
        QVERIFY(board.close());
        const QByteArray saved = readFile(settingsFile());
        QVERIFY(saved.size() > windows.size());
        QVERIFY2(saved.startsWith(windows), saved.constData());
        // The path still reads back as the correctly decoded folder after the board's save.
        QCOMPARE(IniFile(settingsFile()).readString(SettingsKeys::SectionDatabase, SettingsKeys::KeyFileName), database);
    }

    // A database the station can read but not write: one plain message at start-up, and the
    // station comes up.
    void readOnlyDatabaseIsReportedOnce()
    {
        firstStartWithParticipant(QStringLiteral("Anna"));
        // Skips the test where private mounts cannot be made.
        PRIVATE_MOUNTS_OR_SKIP();
        QString why;
        QVERIFY2(PrivateMounts::readOnly(defaultDatabase(), &why), qPrintable(why));
        // The scope guard removes the read-only mount on every way out of the test, including a
        // failed check that returns early.
        const auto unmount = qScopeGuard([&] { PrivateMounts::unmount(defaultDatabase()); });
        Station s;
        s.form->FormActivate();
        const QString expected = T::DatabaseReadOnly.arg(defaultDatabase());
        // Exactly one dialog, one log line with the same text, and the existing row is still
        // readable.
        QCOMPARE(m_dialogs->texts(), QStringList{expected});
        const QStringList lines = errorLogLines();
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().endsWith(QStringLiteral(" < ") + expected), qPrintable(lines.first()));
        QCOMPARE(s.form->Data->CsuszokT->recordCount(), 1);
        s.verifyRunning();
    }

    // A ';' in the database folder's name: the path is used as the settings file holds it.
    void semicolonInTheDatabaseFolder()
    {
        const QString database = path(QStringLiteral("Verseny;2026 tavasz/Lejtra.mdb"));
        QVERIFY(writeFile(settingsFile(), "[DATABASE]\nFILENAME=" + database.toUtf8() + '\n'));
        firstStartWithParticipant(QStringLiteral("Anna"));
        QVERIFY(QFile::exists(database));
        // No "Verseny" entry exists, so the path was not cut at the ';'.
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("Verseny"))));
        Station s;
        s.form->FormActivate();
        QCOMPARE(m_dialogs->texts(), QStringList());
        QCOMPARE(s.created(), 0);
        QCOMPARE(s.form->Data->CsuszokT->recordCount(), 1);
        QCOMPARE(s.form->Data->Connection->databasePath(), database);
    }

    // A full disk under the running station: the settings file keeps every byte, the operator's
    // choice is one Hungarian memo line and one error-log line, and no message box stops the race.
    void settingsWriteOnAFullDisk()
    {
        PRIVATE_MOUNTS_OR_SKIP();
        const QString folder = path(QStringLiteral("exe"));
        QVERIFY(QDir().mkpath(folder));
        QString why;
        // A 4 MiB tmpfs becomes the executable folder, so the settings file and the error log live
        // on a disk this test can fill.
        QVERIFY2(PrivateMounts::tmpfs(folder, 4 * 1024 * 1024, &why), qPrintable(why));
        const auto unmount = qScopeGuard([&] { PrivateMounts::unmount(folder); });
        AppPaths::overrideForTests(folder);
        const QByteArray settings = "[PLC]\nPORT=5020\n[TTVForm]\nVisible=1\n";
        QVERIFY(writeFile(settingsFile(), settings));
        // The error log has a line already; on a full disk only its last page has room.
        QVERIFY(ErrorLog::write(QStringLiteral("előző")));

        TMainForm form;
        TTVForm board;
        form.attachScoreboard(&board);
        form.FormActivate();
        QCOMPARE(m_dialogs->texts(), QStringList());
        // Snapshot taken after the start-up's own writes and before the fill, so only the failing
        // write is under test.
        const QByteArray before = readFile(settingsFile());
        QVERIFY2(PrivateMounts::fill(folder, &why), qPrintable(why));

        // The operator picks a background colour for the scoreboard.
        auto *button = form.Panel3->findChild<QToolButton *>(QStringLiteral("SpeedButton19"));
        QVERIFY(button);
        // The scripted answer accepts the colour dialog with red.
        m_dialogs->answerColor({true, QColor(Qt::red)});
        button->click();
        // The reason given is DiskFull; the read-only cases below expect DiskBusy.
        const QString expected = UiTexts::SettingsNotWritten.arg(settingsFile(), Texts::DiskFull);
        QCOMPARE(form.Memo->document()->lastBlock().text(), expected);
        QCOMPARE(errorLogLines().size(), 2);
        QVERIFY(errorLogLines().constLast().endsWith(QStringLiteral(" < ") + expected));
        // The colour dialog is the only call, so the failure is reported without a message box.
        QCOMPARE(m_dialogs->calls().size(), 1); // the colour dialog only
        QCOMPARE(readFile(settingsFile()), before);
        QCOMPARE(board.color(), qint32(TColor::clRed)); // kept on the scoreboard for this run
    }

    // The first start cannot write the default path back into the settings file: one memo and
    // error-log line, and the default database is made and used all the same.
    void firstStartWithUnwritableSettingsFile()
    {
        PRIVATE_MOUNTS_OR_SKIP();
        // The file has no DATABASE section, so the start-up must try to write the default path
        // back, and that write fails.
        const QByteArray settings = "[PLC]\nPORT=5020\n";
        QVERIFY(writeFile(settingsFile(), settings));
        QString why;
        QVERIFY2(PrivateMounts::readOnly(settingsFile(), &why), qPrintable(why));
        const auto unmount = qScopeGuard([&] { PrivateMounts::unmount(settingsFile()); });
        Station s;
        s.form->FormActivate();
        QCOMPARE(m_dialogs->texts(), QStringList());
        // A read-only file is reported with DiskBusy, not DiskFull.
        const QString expected = UiTexts::SettingsNotWritten.arg(settingsFile(), Texts::DiskBusy);
        QCOMPARE(s.form->Memo->document()->lastBlock().text(), expected);
        QCOMPARE(errorLogLines().size(), 1);
        QVERIFY(errorLogLines().first().endsWith(QStringLiteral(" < ") + expected));
        QVERIFY(QFile::exists(defaultDatabase()));
        QCOMPARE(s.created(), 6);
        // The file keeps its bytes, while the database is made and used as on any first start.
        QCOMPARE(readFile(settingsFile()), settings);
        s.verifyRunning();
    }

    // The settings file cannot be written when the operator closes: one Hungarian message, not one
    // per window that saves, and the file as it was.
    void closingWithUnwritableSettingsSaysItOnce()
    {
        PRIVATE_MOUNTS_OR_SKIP();
        // Held in unique_ptrs so the test can set the order: both windows close, queued events
        // run, then the board is destroyed before the form.
        auto form = std::make_unique<TMainForm>();
        auto board = std::make_unique<TTVForm>();
        form->attachScoreboard(board.get());
        form->show();
        // Showing the form starts the station; QTRY keeps polling until startupDone turns true.
        QTRY_VERIFY(form->startupDone());
        QVERIFY(board->isVisible());
        // Snapshot taken before the mount makes the file read-only.
        const QByteArray before = readFile(settingsFile());
        QString why;
        QVERIFY2(PrivateMounts::readOnly(settingsFile(), &why), qPrintable(why));
        const auto unmount = qScopeGuard([&] { PrivateMounts::unmount(settingsFile()); });

        // As the program entry ends: the main window closes, the others close, then go.
        QVERIFY(form->close());
        board->close();
        QCoreApplication::processEvents();
        board.reset();
        form.reset();

        // Both windows try to save, yet only one dialog and one log line may result.
        QCOMPARE(m_dialogs->calls().size(), 1);
        const QString expected = UiTexts::SettingsNotWritten.arg(settingsFile(), Texts::DiskBusy);
        QCOMPARE(m_dialogs->texts(), QStringList{expected});
        QCOMPARE(errorLogLines().size(), 1);
        QCOMPARE(readFile(settingsFile()), before);
    }

    // Runs the database has not taken yet: closing asks, and the operator may stay.
    void closingWithHeldRunsAsks()
    {
        Station s;
        s.form->show();
        QTRY_VERIFY(s.form->startupDone());
        // A second connection holding an exclusive transaction keeps the recorder from storing the
        // run, so the run stays held.
        Engine other;
        other.setConnectionString(Texts::connectionString(defaultDatabase()));
        QString error;
        QVERIFY2(other.open(&error) && other.execute(QStringLiteral("BEGIN EXCLUSIVE"), &error), qPrintable(error));
        RunRecorder *recorder = s.form->Cycle->recorder();
        // A run of 1999 hundredths, that is 19.99 s, on the yellow slide, with a fixed moment.
        recorder->take(Texts::SlideYellow, 0, RaceTime::fromHundredths(1999), QDateTime(QDate(2026, 12, 12), QTime(12, 0)));
        QCOMPARE(recorder->held().size(), 1);
        // The held-runs notice must be visible while a run is held.
        auto *notice = s.form->RaceNotices->findChild<QWidget *>(QStringLiteral("HeldRunsNotice"));
        QVERIFY(notice && notice->isVisible());

        m_dialogs->answerQuestion(false);
        // With "no" scripted, the close is refused and the window keeps running with its timer
        // active.
        QVERIFY(!s.form->close());
        QVERIFY(s.form->isVisible());
        QVERIFY(s.form->Timer1->isActive());
        QCOMPARE(m_dialogs->calls().size(), 1);
        // section(':', 0, 0) keeps the question's text before its first colon; arg(1) fills in the
        // count of one held run.
        QVERIFY(m_dialogs->texts().first().startsWith(TimingTexts::HeldCloseQuestion.section(QLatin1Char(':'), 0, 0).arg(1)));

        m_dialogs->answerQuestion(true);
        QVERIFY(s.form->close());
        // With "yes", the close goes ahead and the held run lands in the journal file beside the
        // database.
        QVERIFY(QFile::exists(defaultDatabase() + TimingTexts::JournalSuffix));
        // Ends the blocking transaction.
        QVERIFY(other.execute(QStringLiteral("COMMIT"), &error));
    }

    // A journal of runs an earlier process could not store: the next start stores them.
    void journalLeftByAnEarlierRunIsStoredAtStart()
    {
        firstStartWithParticipant(QStringLiteral("Anna"));
        // A journal header, then one tab-separated run of seven fields, ending with the name and
        // the time text.
        QVERIFY(writeFile(defaultDatabase() + TimingTexts::JournalSuffix,
                          TimingTexts::JournalHeader.toUtf8() + "\n2026-12-12 09:30:00.250\tpiros\t1\t1899-12-30 00:00:21.730\t7\tAnna\t21:730\n"));
        Station s;
        s.form->FormActivate();
        QCOMPARE(m_dialogs->texts(), QStringList());
        DataSet *runs = s.form->Data->CsuszasT;
        QCOMPARE(runs->recordCount(), 1);
        QCOMPARE(runs->text(QStringLiteral("Idő")), QStringLiteral("21:730"));
        // The moment survives the round trip to the millisecond, as dateTimeText prints it.
        QCOMPARE(Engine::dateTimeText(runs->value(QStringLiteral("Időpont")).toDateTime()), QStringLiteral("2026-12-12 09:30:00.250"));
        QCOMPARE(s.form->Data->Rangsor1T->recordCount(), 1);
        // Once stored, the journal file is removed, and the run also appears in the Rangsor1T
        // ranking.
        QVERIFY(!QFile::exists(defaultDatabase() + TimingTexts::JournalSuffix));
    }

    void realScoreboardIsBoundShownAndStyledFromPanel3()
    {
        TMainForm form;
        TTVForm board;
        // attachScoreboard makes the real TTVForm the form's Scoreboard.
        form.attachScoreboard(&board);
        QCOMPARE(form.Scoreboard, &board);
        for (const char *group : {"GroupBox4", "GroupBox5", "GroupBox6"})
            QVERIFY2(form.Panel3->findChild<QGroupBox *>(QLatin1String(group)), group);
        // The board stays hidden until the start-up.
        QVERIFY(!board.isVisible());
        form.FormActivate();
        QVERIFY(board.isVisible());
        QVERIFY(form.Timer1->isActive());
        QCOMPARE(m_dialogs->texts(), QStringList());
    }

    void reactivationRunsNothing()
    {
        Station s;
        s.form->FormActivate();
        // Counts taken after the first start; a second activation must add to neither.
        const int texts = int(s.status.size());
        const int statements = int(s.statements.size());
        s.form->Data->Mem1T->edit();
        s.form->Data->Mem1T->setValue(QStringLiteral("Csuszo1ID"), 7);
        s.form->Data->Mem1T->post();
        // Arming needs Csuszo1ID posted first, which is why the row is edited just above.
        s.form->OkBtn1Click(); // arms the red slide: its zero-wait flag is set
        QVERIFY(s.form->Cycle->NullaraVar(LaneCycle::Slide::Red));

        // Both a second FormActivate call and a real WindowActivate event are tried.
        s.form->FormActivate();
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(s.form.get(), &activate);

        QCOMPARE(s.status.size(), texts);
        QCOMPARE(s.statements.size(), statements);
        // The memory row keeps its edited value and the red flag stays set, so nothing was reset.
        QCOMPARE(s.form->Data->Mem1T->recordCount(), 1);
        QCOMPARE(s.form->Data->Mem1T->value(QStringLiteral("Csuszo1ID")).toInt(), 7);
        QVERIFY(s.form->Cycle->NullaraVar(LaneCycle::Slide::Red));
    }

    void showingTheWindowStartsTheStation()
    {
        Station s;
        // show() alone starts the station; nothing calls FormActivate directly.
        s.form->show();
        QTRY_VERIFY(s.form->startupDone());
        s.verifyRunning();
    }

    // From the keyboard each page starts at its first control, also when controls were added to the
    // window after the pages were laid out (they come last in its focus chain), and the race page is
    // where the station starts.
    void pagesSwitchedFromTheKeyboardStartAtTheirFirstControl()
    {
        Station s;
        s.form->show();
        // Made active so key clicks reach the window; focus starts on ToolButton1.
        QApplication::setActiveWindow(s.form.get());
        QTRY_VERIFY(s.form->startupDone());
        QTRY_COMPARE(QApplication::focusWidget(), s.form->ToolButton1);
        const auto switchPage = [](Qt::KeyboardModifiers modifiers) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
        };
        // Ctrl+Tab twice from the race page lands on the third page, with focus on its first
        // field.
        switchPage(Qt::ControlModifier);
        switchPage(Qt::ControlModifier);
        QCOMPARE(s.form->Pages->currentWidget(), s.form->TabSheet5);
        QCOMPARE(QApplication::focusWidget(), s.form->cxDBTextEdit1);
        // Ctrl+Shift+Tab twice goes back to the race page and ToolButton1.
        switchPage(Qt::ControlModifier | Qt::ShiftModifier);
        switchPage(Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(s.form->Pages->currentWidget(), s.form->TabSheet1);
        QCOMPARE(QApplication::focusWidget(), s.form->ToolButton1);
    }

    void closeSequence()
    {
        Station s;
        s.form->show();
        QTRY_VERIFY(s.form->startupDone());
        // The spy is made after the start-up, so only the close's emission is counted.
        QSignalSpy closed(s.form.get(), &TMainForm::closed);
        // A settings row typed but not posted yet is stored by the close.
        TableDataSet *settings = s.form->Data->SettingsT;
        // The row is appended and given a value but not posted; the close must post it.
        QVERIFY(settings->append());
        QVERIFY(settings->setValue(QStringLiteral("Ip"), QStringLiteral("10.0.0.1")));

        QVERIFY(s.form->close());

        QCOMPARE(closed.size(), 1);
        QVERIFY(!s.form->Timer1->isActive());
        // The row was posted and reads back from the database.
        QCOMPARE(settings->state(), DataSet::State::Browse);
        Engine::Result rows;
        QString error;
        QVERIFY2(s.form->Data->Connection->query(QStringLiteral("SELECT Ip FROM Settings"), {}, &rows, &error),
                 qPrintable(error));
        QCOMPARE(rows.rows.size(), 1);
        QCOMPARE(rows.rows.at(0).at(0).toString(), QStringLiteral("10.0.0.1"));
        // After the close, the PLC client is closed and the default width 245 is in the placement
        // file.
        QCOMPARE(s.form->Plc->State(), State::Closed);
        QCOMPARE(IniFile(FormStorage::defaultFileName()).readInteger(T::PlacementSection, T::KeyCsuszokWidth, 0), 245);
    }

    void closeWhilePlcUnreachable()
    {
        // Nothing listens on the port: the attempt fails and the close completes all the same.
        QTcpServer probe;
        // Listening and then closing at once gives a local port with no listener.
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        QVERIFY(writeFile(settingsFile(), "[PLC]\nPORT=" + QByteArray::number(port) + '\n'));
        Station s;
        s.form->FormActivate();
        // Stopped so only the explicit Connect below tries the port.
        s.form->Timer1->stop(); // the cycle stays out of this test
        TableDataSet *settings = s.form->Data->SettingsT;
        QVERIFY(settings->append() && settings->setValue(QStringLiteral("Ip"), QStringLiteral("127.0.0.1"))
                && settings->post());
        s.form->Connect();
        QSignalSpy closed(s.form.get(), &TMainForm::closed);
        // The failed connect must not hold up the close.
        QVERIFY(s.form->close());
        QCOMPARE(closed.size(), 1);
        QCOMPARE(s.form->Plc->State(), State::Closed);
    }

    void placementAndColumnWidthsComeBack()
    {
        const QRect where(40, 50, 1000, 700);
        // pos() includes the window frame, so it is kept apart from the client geometry.
        QPoint framePos;
        {
            Station s;
            s.form->show();
            QTRY_VERIFY(s.form->startupDone());
            s.form->setGeometry(where);
            framePos = s.form->pos();
            s.form->RaceColumns->setExtent(s.form->CsuszokPanel, 300);
            s.form->RaceColumns->setExtent(s.form->Rangsor1Panel, 222);
            s.form->RaceColumns->setExtent(s.form->Rangsor2Panel, 211);
            // The close saves the placement and the three extents.
            QVERIFY(s.form->close());
        }
        const IniFile placement(FormStorage::defaultFileName());
        // The placement section holds NormPos, PixelsPerInch and each column width.
        QVERIFY(placement.valueExists(T::PlacementSection, QStringLiteral("NormPos")));
        QVERIFY(placement.valueExists(T::PlacementSection, QStringLiteral("PixelsPerInch")));
        QCOMPARE(placement.readInteger(T::PlacementSection, T::KeyRangsor1Width, 0), 222);

        Station s;
        s.form->show();
        QTRY_VERIFY(s.form->startupDone());
        // Size, frame position and geometry all come back, and so do the three extents.
        QCOMPARE(s.form->size(), where.size());
        QCOMPARE(s.form->pos(), framePos);
        QCOMPARE(s.form->geometry(), where);
        QCOMPARE(s.form->RaceColumns->extent(s.form->CsuszokPanel), 300);
        QCOMPARE(s.form->RaceColumns->extent(s.form->Rangsor1Panel), 222);
        QCOMPARE(s.form->RaceColumns->extent(s.form->Rangsor2Panel), 211);
        // The panel's real width follows its extent only after layout, hence QTRY.
        QTRY_COMPARE(s.form->CsuszokPanel->width(), 300);
    }

    void splitterDragChangesTheColumnOnItsLeft()
    {
        TMainForm form;
        form.show();
        QTRY_VERIFY(form.startupDone());
        QWidget *bar = form.findChild<QWidget *>(QStringLiteral("Splitter2"));
        QVERIFY(bar);
        // Press at x=2, move to x=32 with the left button held, then release: a 30-pixel drag.
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(2, 50));
        // The move event is built by hand so it carries the held left button.
        QMouseEvent move(QEvent::MouseMove, QPointF(32, 50), bar->mapToGlobal(QPointF(32, 50)), Qt::NoButton,
                         Qt::LeftButton, {});
        QCoreApplication::sendEvent(bar, &move);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(32, 50));
        // 243 + 30 = 273 for Rangsor1Panel, while CsuszokPanel keeps 245.
        QCOMPARE(form.RaceColumns->extent(form.Rangsor1Panel), 243 + 30);
        QCOMPARE(form.RaceColumns->extent(form.CsuszokPanel), 245);
    }

    void memoKeepsTheNewestLines()
    {
        TMainForm form;
        // Ten lines more than the limit are added.
        for (int i = 0; i < TMainForm::MemoLineLimit + 10; ++i)
            form.addMemoLine(QStringLiteral("line %1").arg(i));
        QCOMPARE(form.Memo->blockCount(), TMainForm::MemoLineLimit);
        QCOMPARE(form.Memo->document()->firstBlock().text(), QStringLiteral("line 10"));
        QCOMPARE(form.Memo->document()->lastBlock().text(), QStringLiteral("line %1").arg(TMainForm::MemoLineLimit + 9));
    }

    void plcStateCaption_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("caption");
        QTest::newRow("invalid") << int(State::Invalid) << "Invalid state";
        QTest::newRow("opened") << int(State::Opened) << "Opened";
        QTest::newRow("bound") << int(State::Bound) << "Bound";
        QTest::newRow("connecting") << int(State::Connecting) << "Connecting...";
        QTest::newRow("socks") << int(State::SocksConnected) << "SocksConnected";
        QTest::newRow("connected") << int(State::Connected) << "Connected";
        QTest::newRow("accepting") << int(State::Accepting) << "Accepting";
        QTest::newRow("listening") << int(State::Listening) << "Listening";
        QTest::newRow("closed") << int(State::Closed) << "Closed";
        // DnsLookup has no caption of its own; the previous "Bound" stays.
        QTest::newRow("name lookup keeps the caption") << int(State::DnsLookup) << "Bound";
    }

    void plcStateCaption()
    {
        QFETCH(int, state);
        QFETCH(QString, caption);
        TMainForm form;
        // Moves to Bound first, so the DnsLookup row has a caption to keep.
        Q_EMIT form.Plc->OnChangeState(State::Closed, State::Bound);
        Q_EMIT form.Plc->OnChangeState(State::Bound, State(state));
        QCOMPARE(form.Panel1->caption(), caption);
    }

    void backgroundExceptionIsAMemoLine()
    {
        // A fixed clock makes the memo line's time stamp known; 45 ms is printed as 045.
        Clock::setSourceForTests([] { return QDateTime(QDate(2020, 7, 31), QTime(14, 3, 7, 45)); });
        TMainForm form;
        Q_EMIT form.Plc->OnBgException(QStringLiteral("Connection reset by peer"));
        // The memo line is the time stamp, two spaces, "BgException> ", then the message.
        QCOMPARE(form.Memo->document()->lastBlock().text(),
                 QStringLiteral("14:03:07.045  BgException> Connection reset by peer"));
        // A background exception shows no dialog and writes no error log.
        QCOMPARE(m_dialogs->texts(), QStringList());
        QVERIFY(!QFile::exists(ErrorLog::fileName()));
    }

    void plcOkLampFollowsTheLink()
    {
        TMainForm form;
        // HandlePLC is false before any register read has arrived.
        QVERIFY(!form.HandlePLC());
        // A reply of six registers, all zero, marks the link healthy and lights PlcOk.
        Q_EMIT form.Plc->OnReadHoldingRegisters(form.Plc, QList<quint16>(6, 0), 6);
        QVERIFY(form.HandlePLC());
        QVERIFY(form.PlcOk->Active());
        // HealthTicks ticks with no further reply turn the lamp off again.
        for (int i = 0; i < ::PlcLink::HealthTicks; ++i)
            form.PlcLink->tick();
        QVERIFY(!form.PlcOk->Active());
    }

    void settingsEditsArePostedAtOnce()
    {
        Station s;
        s.form->show();
        QTRY_VERIFY(s.form->startupDone());
        s.form->Pages->setCurrentWidget(s.form->TabSheet5);
        s.form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(s.form.get()));
        // Stopped so the cycle never tries to connect to the address typed here.
        s.form->Timer1->stop(); // the cycle must not connect to the address typed here
        TableDataSet *settings = s.form->Data->SettingsT;
        // The table starts empty: typing into the first field must create its first row.
        QVERIFY(settings->isEmpty());

        // Typing the first value starts the table's first row, and each confirmed value is stored at once.
        s.form->cxDBTextEdit1->setFocus();
        QTest::keyClicks(s.form->cxDBTextEdit1, QStringLiteral("192.168.0.10"));
        QTest::keyClick(s.form->cxDBTextEdit1, Qt::Key_Return);
        // After each Return the table is back in Browse, so that value was posted.
        QCOMPARE(settings->state(), DataSet::State::Browse);
        s.form->cxDBSpinEdit1->setFocus();
        QTest::keyClicks(s.form->cxDBSpinEdit1, QStringLiteral("100"));
        QTest::keyClick(s.form->cxDBSpinEdit1, Qt::Key_Return);
        QCOMPARE(settings->state(), DataSet::State::Browse);
        s.form->cxDBSpinEdit2->setFocus();
        QTest::keyClicks(s.form->cxDBSpinEdit2, QStringLiteral("200"));
        QTest::keyClick(s.form->cxDBSpinEdit2, Qt::Key_Return);
        QCOMPARE(settings->state(), DataSet::State::Browse);

        Engine::Result rows;
        QString error;
        QVERIFY2(s.form->Data->Connection->query(QStringLiteral("SELECT Ip, InpAddr, OutAddr FROM Settings"), {}, &rows,
                                                 &error),
                 qPrintable(error));
        // All three values end up in one row, not one row per field.
        QCOMPARE(rows.rows.size(), 1);
        // Exactly what was typed (every key of every field: see the settings-entry test).
        QCOMPARE(rows.rows.at(0).at(0).toString(), QStringLiteral("192.168.0.10"));
        QCOMPARE(s.form->cxDBTextEdit1->text(), QStringLiteral("192.168.0.10"));
        QCOMPARE(rows.rows.at(0).at(1).toInt(), 100);
        QCOMPARE(rows.rows.at(0).at(2).toInt(), 200);
    }

    void connectUsesTheSettingsRowAndThePortOfTheSettingsFile()
    {
        QTcpServer plc;
        QVERIFY(plc.listen(QHostAddress::LocalHost));
        QVERIFY(writeFile(settingsFile(), "[PLC]\nPORT=" + QByteArray::number(plc.serverPort()) + '\n'));
        Station s;
        s.form->FormActivate();
        s.form->Timer1->stop(); // this test drives Connect itself
        QCOMPARE(s.form->Plc->Port(), QString::number(plc.serverPort()));

        // A wrong address tries nothing and shows nothing.
        TableDataSet *settings = s.form->Data->SettingsT;
        QVERIFY(settings->append() && settings->setValue(QStringLiteral("Ip"), QStringLiteral("127.0.0.01"))
                && settings->post());
        // This address is rejected: Connect tries nothing and the client stays Closed.
        s.form->Connect();
        QCOMPARE(s.form->Plc->State(), State::Closed);

        QVERIFY(settings->edit() && settings->setValue(QStringLiteral("Ip"), QStringLiteral("127.0.0.1"))
                && settings->post());
        s.form->Connect();
        // With a valid address, the listener sees the connection and the caption turns to
        // "Connected".
        QTRY_VERIFY(plc.hasPendingConnections());
        QTRY_COMPARE(s.form->Panel1->caption(), QStringLiteral("Connected"));
        QVERIFY(s.form->close());
        // Closing the form closes the PLC link.
        QCOMPARE(s.form->Plc->State(), State::Closed);
    }
};

// QTEST_MAIN provides main(). The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
