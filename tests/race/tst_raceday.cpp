/*
 * Drives one race day end to end through the main window. init points the application's paths and
 * XDG_CONFIG_HOME at a fresh temporary folder, and ScriptedDialogs records message texts and
 * answers questions in place of real dialogs. raceDay enters two participants through the modal
 * editor helper enter, stores three runs straight into the runs data set, and checks that deleting
 * a participant with runs is refused. It then archives the race through a scripted archive form
 * and reads the archived results back on the archive page. cleanup restores the environment
 * variable before the folder goes away.
 */
#include "RaceFixture.h"

#include "ArchivFrm.h"
#include "Archiver.h"
#include "DBControls.h"
#include "MainFrm.h"
#include "ScriptedDialogs.h"
#include "TorzsEdt.h"

#include <QPushButton>
#include <QTest>

// A race day through the main window's buttons: participants entered with "Nevezés" (the editor finds
// the data sources among the window's children), a refused "Töröl", "Archiválás", and the race looked
// up on the archive page.
class TestRaceDay : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void raceDay();

private:
    void enter(TMainForm &form, const QString &name);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    // Holds XDG_CONFIG_HOME as it was before init; an empty value is treated as unset when cleanup
    // restores it.
    QByteArray m_oldConfigHome;
};

void TestRaceDay::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    AppPaths::overrideForTests(m_dir->path());
    // The main window's placement file goes to the user's configuration folder: keep it here.
    m_oldConfigHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", m_dir->filePath(QStringLiteral("config")).toUtf8());
    m_dialogs = std::make_unique<ScriptedDialogs>();
}

void TestRaceDay::cleanup()
{
    // The folder is removed last, after the configuration path that pointed inside it has been
    // restored.
    m_dialogs.reset();
    if (m_oldConfigHome.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", m_oldConfigHome);
    m_dir.reset();
}

void TestRaceDay::enter(TMainForm &form, const QString &name)
{
    bool missed = false;
    // The callback is armed before the click on ToolButton1, because that click opens the modal
    // editor; missed is checked only after the click returns.
    whenModal<TTorzsEdit>(
        [&](TTorzsEdit *e) {
            QCOMPARE(e->parent(), &form);
            auto *memo = qobject_cast<DBMemo *>(e->controlFor(QStringLiteral("Név")));
            memo->setFocus();
            typeText(memo, name);
            QTest::mouseClick(e->OkBtn, Qt::LeftButton);
        },
        &missed);
    QTest::mouseClick(form.ToolButton1, Qt::LeftButton);
    QVERIFY(!missed);
}

void TestRaceDay::raceDay()
{
    QWidget scoreboard;
    TMainForm form;
    form.Scoreboard = &scoreboard;
    // FormActivate is called by hand because the form is never shown; clear then drops whatever
    // startup displayed, so later text checks see only their own messages.
    form.FormActivate();
    QVERIFY(form.startupDone());
    m_dialogs->clear();
    StationData *data = form.Data;

    enter(form, QStringLiteral("Kiss Péter"));
    enter(form, QStringLiteral("Nagy Éva"));
    QCOMPARE(data->CsuszokT->recordCount(), 2);
    // After two entries the participant set stands on the second one, which got start number 2.
    QCOMPARE(data->CsuszokT->value(QStringLiteral("Rajtszám")).toInt(), 2);

    // Runs as the cycle stores them.
    const auto run = [data](int participant, int hundredths, const QString &slide) {
        // Each run is appended, filled and posted; the && chain stops at the first step that fails
        // and returns false.
        DataSet *t = data->CsuszasT;
        return t->append() && t->setValue(QStringLiteral("Időpont"), QDateTime(QDate(2026, 6, 1), QTime(10, 0)))
               && t->setValue(QStringLiteral("Idő"), RaceTime::fromHundredths(hundredths))
               && t->setValue(QStringLiteral("CsuszoID"), participant) && t->setValue(QStringLiteral("Lejtra"), slide)
               && t->post();
    };
    // Participant 1 gets 15.00 s on red, and participant 2 gets 14.00 s on red and 16.00 s on
    // yellow; these return as the three archived rows checked at the end.
    QVERIFY(run(1, 1500, Texts::SlideRed));
    QVERIFY(run(2, 1400, Texts::SlideRed));
    QVERIFY(run(2, 1600, Texts::SlideYellow));

    // Stands on participant 1, who has a run, so ToolButton8 must be refused with exactly one
    // message.
    QVERIFY(data->CsuszokT->locate(QStringLiteral("CsuszoID"), 1));
    QTest::mouseClick(form.ToolButton8, Qt::LeftButton);
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("Már van csúszásideje, nem törölhetem.")});
    m_dialogs->clear();

    // Instead of showing the archive form, the runner types the race name and presses its first
    // button; the confirmation question is answered yes beforehand.
    form.RaceArchiver->setFormRunner([](TArchiveForm &f) {
        typeText(f.VersenyName, QStringLiteral("Nyári kupa"));
        f.ToolButton1Click();
        return f.result();
    });
    m_dialogs->answerQuestion(true);
    QTest::mouseClick(form.ToolButton5, Qt::LeftButton);
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("Biztosan archiválni szeretné a versenyt?")});
    QCOMPARE(form.CsuszokGrid->model()->rowCount(), 0);
    QCOMPARE(form.CsuszasokGrid->model()->rowCount(), 0);
    QCOMPARE(form.RxDBGrid1->model()->rowCount(), 0);

    // The archive page: the race in the list, its results once it is selected.
    QCOMPARE(form.VersenyGrid->model()->rowCount(), 1);
    form.VersenyGrid->setCurrentIndex(form.VersenyGrid->model()->index(0, 0));
    // Selecting the only archived race filters the entrants by its id, 1.
    QCOMPARE(data->IndulokT->filter(), QStringLiteral("VersenyID=1"));
    QCOMPARE(form.RxDBGrid2->model()->rowCount(), 3);
    QStringList rows;
    for (int r = 0; r < 3; ++r) {
        QStringList cells;
        for (int c = 0; c < form.RxDBGrid2->model()->columnCount(); ++c)
            cells << form.RxDBGrid2->model()->index(r, c).data().toString();
        rows << cells.join(QLatin1Char('|'));
    }
    // Red runs are ranked by time, 14:000 before 15:000, and the yellow run starts again at rank
    // 1; 1400 hundredths are shown as 14:000.
    QCOMPARE(rows, (QStringList{QStringLiteral("1|Nagy Éva|14:000|2|piros"), QStringLiteral("2|Kiss Péter|15:000|1|piros"),
                                QStringLiteral("1|Nagy Éva|16:000|2|sárga")}));
}

QTEST_MAIN(TestRaceDay)
#include "tst_raceday.moc"
