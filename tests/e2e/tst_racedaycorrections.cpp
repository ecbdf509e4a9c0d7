// A race day that needs corrections, through the real main window and scoreboard against the PLC
// simulator on the loopback address: the operator types the PLC's address and the shortest plausible
// time on the settings page, enters participants with "Nevezés", puts them on the red slide with the
// keyboard and arms it with the OK button; the simulator makes the runs. A run given to the wrong
// participant is given to the right one, a run is voided and restored, a doubtful time is accepted;
// after each step the scoreboard shows the right ranking, and a copy of the database holds the day.
//
// The test types an address into the station, so it runs in a network namespace of its own with the
// loopback interface alone (as root; it skips otherwise).

#include "../app/StationHome.h"
#include "../race/RaceFixture.h"

#include "Backups.h"
#include "Corrections.h"
#include "CorrectionsPanel.h"
#include "DBControls.h"
#include "DataGrid.h"
#include "DoubtfulNotice.h"
#include "DoubtfulSettings.h"
#include "LaneCycle.h"
#include "LoopbackOnly.h"
#include "MainFrm.h"
#include "PlcSim.h"
#include "RaceTexts.h"
#include "ScoreText.h"
#include "TVFrm.h"
#include "TorzsEdt.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

// A step in a helper whose checks failed ends the test there.
#define STEP(call) \
    do { \
        call; \
        if (QTest::currentTestFailed()) \
            return; \
    } while (false)

class TestRaceDayCorrections : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void raceDayWithCorrections();

private:
    void enter(const QString &name);
    // The red slide's lookup box by keyboard: Home, then Down to the participant's row.
    void choose(int row);
    // Arms the red slide and waits until the PLC has shown the zero that makes it ready.
    void arm();
    // A run on the red slide as the simulator makes it, and what the station makes of it.
    void run(int hundredths);
    static QStringList rows(DataGrid *grid);
    static void clickRow(DataGrid *grid, int row);
    void typeInto(QWidget *field, const QString &text);

    std::unique_ptr<StationHome> m_home;
    std::unique_ptr<PlcSim> m_sim;
    std::unique_ptr<TMainForm> m_form;
    std::unique_ptr<TTVForm> m_board;
    QStringList m_simEvents;
};

void TestRaceDayCorrections::init()
{
    m_home = std::make_unique<StationHome>();
    QVERIFY(m_home->isValid());

    // The simulator on a free loopback port; the station finds the port in its settings file.
    quint16 port = 0;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    m_sim = std::make_unique<PlcSim>(100, 200);
    QVERIFY2(m_sim->listen(port), qPrintable(m_sim->errorString()));
    connect(m_sim.get(), &PlcSim::event, this, [this](const QString &line) { m_simEvents << line; });
    QFile ini(AppPaths::settingsFile());
    QVERIFY(ini.open(QIODevice::WriteOnly));
    QVERIFY(ini.write(QStringLiteral("[PLC]\nPORT=%1\n").arg(port).toUtf8()) > 0);
    ini.close();

    m_form = std::make_unique<TMainForm>();
    m_board = std::make_unique<TTVForm>();
    m_form->attachScoreboard(m_board.get());
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QTRY_VERIFY(m_form->startupDone());
    QVERIFY2(m_home->dialogs().calls().isEmpty(), qPrintable(m_home->dialogs().texts().join(QLatin1Char('\n'))));
}

void TestRaceDayCorrections::cleanup()
{
    if (m_form)
        m_form->close();
    m_board.reset();
    m_form.reset();
    m_sim.reset();
    m_home.reset();
}

void TestRaceDayCorrections::typeInto(QWidget *field, const QString &text)
{
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

void TestRaceDayCorrections::enter(const QString &name)
{
    bool missed = false;
    whenModal<TTorzsEdit>(
        [&](TTorzsEdit *e) {
            auto *memo = qobject_cast<DBMemo *>(e->controlFor(QStringLiteral("Név")));
            memo->setFocus();
            typeText(memo, name);
            QTest::mouseClick(e->OkBtn, Qt::LeftButton);
        },
        &missed);
    QTest::mouseClick(m_form->ToolButton1, Qt::LeftButton);
    QVERIFY(!missed);
}

void TestRaceDayCorrections::choose(int row)
{
    DBLookupCombo *box = m_form->Rajtszam1;
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < row; ++i)
        QTest::keyClick(box, Qt::Key_Down);
    QCOMPARE(box->currentIndex(), row);
}

void TestRaceDayCorrections::arm()
{
    const int armed = int(m_simEvents.count(QStringLiteral("armed 1")));
    QTest::mouseClick(m_form->OkBtn1, Qt::LeftButton);
    QCOMPARE(m_form->Answer1->value(), 2);
    // The PLC has seen the arming (and cleared the slide's time), and the station has read that zero.
    QTRY_VERIFY_WITH_TIMEOUT(m_simEvents.count(QStringLiteral("armed 1")) == armed + 1, 15000);
    QSignalSpy reads(m_form->Plc, &TraModBusTCPClient::OnReadHoldingRegisters);
    QTRY_VERIFY_WITH_TIMEOUT(reads.size() >= 2, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->Cycle->NullaraVar(LaneCycle::Slide::Red), 15000);
}

void TestRaceDayCorrections::run(int hundredths)
{
    const int answered = int(m_simEvents.count(QStringLiteral("answered 1")));
    QVERIFY(m_sim->run(1, hundredths));
    // Taken: the station tells the PLC, which clears the slide's time.
    QTRY_VERIFY_WITH_TIMEOUT(m_simEvents.count(QStringLiteral("answered 1")) == answered + 1, 15000);
    QCOMPARE(m_form->Answer1->value(), 1);
}

QStringList TestRaceDayCorrections::rows(DataGrid *grid)
{
    QStringList out;
    QAbstractItemModel *m = grid->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            cells << m->index(r, c).data().toString();
        out << cells.join(QLatin1Char(' '));
    }
    return out;
}

void TestRaceDayCorrections::clickRow(DataGrid *grid, int row)
{
    const QRect cell = grid->visualRect(grid->model()->index(row, 0));
    QVERIFY(cell.isValid());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
}

void TestRaceDayCorrections::raceDayWithCorrections()
{
    TMainForm &form = *m_form;
    StationData *data = form.Data;

    // Settings page: the PLC's address and registers, and no red time under three seconds.
    form.Pages->setCurrentWidget(form.TabSheet5);
    typeInto(form.cxDBTextEdit1, QStringLiteral("127.0.0.1"));
    typeInto(form.cxDBSpinEdit1, QStringLiteral("100"));
    typeInto(form.cxDBSpinEdit2, QStringLiteral("200"));
    auto *minimum = form.findChild<MinTimeEdit *>(QStringLiteral("MinIdo1"));
    QVERIFY(minimum);
    typeInto(minimum, QStringLiteral("3") + minimum->locale().decimalPoint() + QStringLiteral("00"));
    QCOMPARE(data->SettingsT->value(Texts::MinTimeRed).toInt(), 300);
    QTRY_VERIFY_WITH_TIMEOUT(form.PortOpen->Active(), 15000);

    // Race page: three participants, race mode.
    form.Pages->setCurrentWidget(form.TabSheet1);
    STEP(enter(QStringLiteral("Kiss Anna")));
    STEP(enter(QStringLiteral("Nagy Béla")));
    STEP(enter(QStringLiteral("Szabó Cecil")));
    QCOMPARE(data->CsuszokT->recordCount(), 3);
    QTest::mouseClick(form.VersenyVanBtn, Qt::LeftButton);
    QTRY_COMPARE(m_simEvents.filter(QStringLiteral("outputs 1 1 0")).size() > 0, true);
    auto *panel = form.findChild<CorrectionsPanel *>();
    auto *notice = form.findChild<DoubtfulNotice *>();
    QVERIFY(panel && notice);
    QVERIFY(notice->isHidden());

    // 1. Béla slides, but the operator had chosen Anna: 15:000 goes to Anna.
    STEP(choose(0));
    STEP(arm());
    STEP(run(1500));
    QCOMPARE(rows(m_board->PirosRangsor1), QStringList{QStringLiteral("15:000 1 Kiss Anna")});
    QCOMPARE(m_board->PirosRajtszam->text(), QStringLiteral("1"));
    // Corrected from the runs grid: the run is Béla's.
    clickRow(form.CsuszasokGrid, 0);
    m_home->dialogs().answerChoice({true, 0, QStringLiteral("rossz rajtszám")});
    QTest::mouseClick(panel->ReassignButton, Qt::LeftButton);
    QCOMPARE(m_home->dialogs().choiceRequests().last().items,
             (QStringList{QStringLiteral("2 Nagy Béla"), QStringLiteral("3 Szabó Cecil")}));
    QCOMPARE(rows(m_board->PirosRangsor1), QStringList{QStringLiteral("15:000 2 Nagy Béla")});
    QCOMPARE(rows(form.RxDBGrid1), QStringList{QStringLiteral("15:000 2 Nagy Béla")});
    QCOMPARE(m_board->PirosRajtszam->text(), QStringLiteral("2")); // the slide shows whose time it is
    QCOMPARE(form.DBText1->text(), QStringLiteral("Nagy Béla"));
    QCOMPARE(rows(panel->JavitasokGrid).size(), 1);

    // 2. Cecil's 14:000, voided (he stopped half-way), then restored after all.
    STEP(choose(2));
    STEP(arm());
    STEP(run(1400));
    QCOMPARE(rows(m_board->PirosRangsor1), (QStringList{QStringLiteral("14:000 3 Szabó Cecil"), QStringLiteral("15:000 2 Nagy Béla")}));
    QVERIFY(data->CsuszasT->locate(QStringLiteral("CsuszoID"), 3));
    clickRow(form.CsuszasokGrid, data->CsuszasT->recNo());
    m_home->dialogs().answerChoice({true, -1, QStringLiteral("megállt félúton")});
    QTest::mouseClick(panel->VoidButton, Qt::LeftButton);
    QCOMPARE(rows(m_board->PirosRangsor1), QStringList{QStringLiteral("15:000 2 Nagy Béla")});
    QCOMPARE(form.CsuszasokGrid->model()->rowCount(), 1);
    QCOMPARE(m_board->PirosIdo->text(), QString()); // the voided time is no longer shown as Cecil's
    clickRow(panel->JavitasokGrid, 0);
    QVERIFY(panel->RestoreButton->isEnabled());
    m_home->dialogs().answerChoice({true, -1, QString()});
    QTest::mouseClick(panel->RestoreButton, Qt::LeftButton);
    QCOMPARE(rows(m_board->PirosRangsor1), (QStringList{QStringLiteral("14:000 3 Szabó Cecil"), QStringLiteral("15:000 2 Nagy Béla")}));
    QCOMPARE(m_board->PirosIdo->text(), QStringLiteral("14:000"));
    QCOMPARE(form.CsuszasokGrid->model()->rowCount(), 2);

    // 3. Anna's 02:500 is below the red minimum: taken, held aside, not ranked.
    STEP(choose(0));
    STEP(arm());
    STEP(run(250));
    QCOMPARE(rows(m_board->PirosRangsor1), (QStringList{QStringLiteral("14:000 3 Szabó Cecil"), QStringLiteral("15:000 2 Nagy Béla")}));
    QCOMPARE(form.CsuszasokGrid->model()->rowCount(), 2);
    QVERIFY(!notice->isHidden());
    QVERIFY(form.Memo->toPlainText().contains(QStringLiteral("Kétes idő: piros lejtő, 02:500 – 1 Kiss Anna")));
    const QList<Corrections::Doubtful> pending = form.RunCorrections->pendingDoubtful();
    QCOMPARE(pending.size(), 1);
    // The video shows she really was that fast: accepted.
    m_home->dialogs().answerChoice({true, -1, QString()});
    QTest::mouseClick(notice->acceptButton(pending.first().id), Qt::LeftButton);
    QCOMPARE(rows(m_board->PirosRangsor1), (QStringList{QStringLiteral("02:500 1 Kiss Anna"), QStringLiteral("14:000 3 Szabó Cecil"),
                                                        QStringLiteral("15:000 2 Nagy Béla")}));
    QVERIFY(notice->isHidden());
    QCOMPARE(form.CsuszasokGrid->model()->rowCount(), 3);

    // Every step is in the corrections, newest first.
    QStringList actions;
    for (int r = 0; r < data->JavitasokT->recordCount(); ++r)
        actions << data->JavitasokT->textAt(r, data->JavitasokT->fieldIndex(Texts::Corrections::Action));
    QCOMPARE(actions, (QStringList{RaceTexts::ActionAccept, RaceTexts::ActionDoubtful, RaceTexts::ActionRestore,
                                   RaceTexts::ActionVoid, RaceTexts::ActionReassign}));
    QVERIFY2(m_home->dialogs().unexpected().isEmpty(), qPrintable(m_home->dialogs().unexpected().join(QLatin1Char('\n'))));
    QCOMPARE(m_home->dialogs().texts().size(), 4); // the four confirmations, no error

    // And the newest copy of the database holds the whole day.
    QTRY_VERIFY_WITH_TIMEOUT(!form.Backup->isBusy(), 20000);
    const QList<Backups::Copy> copies = form.Backup->copies();
    QVERIFY(!copies.isEmpty());
    Engine copy;
    copy.setConnectionString(Texts::connectionString(copies.first().path));
    QString error;
    Engine::Result result;
    QVERIFY2(copy.open(&error) && copy.query(QStringLiteral("SELECT COUNT(*) FROM Csúszás"), {}, &result, &error), qPrintable(error));
    QCOMPARE(result.rows.value(0).value(0).toInt(), 3);
}

namespace {
QString g_namespaceProblem; // why the test has no network namespace of its own; empty when it has
}

void TestRaceDayCorrections::initTestCase()
{
    if (!g_namespaceProblem.isEmpty())
        QSKIP(qPrintable(QStringLiteral("Typed addresses are only tried in a network namespace with loopback alone; ")
                         + g_namespaceProblem));
}

int main(int argc, char *argv[])
{
    g_namespaceProblem = LoopbackOnly::enter();
    QApplication app(argc, argv);
    TestRaceDayCorrections test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_racedaycorrections.moc"
