/*
 * Builds the real main window and scoreboard in a temporary application directory and stops the
 * timer, so each test drives ticks, clicks and PLC events by hand. The checks cover the lamp and
 * widget setup of both slide columns, buttons and drop-downs reaching the LaneCycle, and PLC reply
 * events updating fields, lamps and scoreboard strips. They also cover which grid titles sort
 * what, and where the link warning sits on the race page. Every test starts from an empty
 * participant table, and start-up must raise no dialog.
 */
#include "AppPaths.h"
#include "DataSetModel.h"
#include "DockPanel.h"
#include "LaneCycle.h"
#include "LinkBanner.h"
#include "MainFrm.h"
#include "RegisterMirror.h"
#include "ScriptedDialogs.h"
#include "TColor.h"
#include "TVFrm.h"
#include "TimingTexts.h"

#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>

// The timing engine inside the real main window: the slide columns as the operator sees them, and the
// buttons, fields, lamps, grids and scoreboard strips reaching the lane cycle and following it.
class TestStationWiring : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void slideLamps_data();
    void slideLamps();
    void lookupBoxes();
    void buttonsReachTheCycle();
    void fieldsLampsAndStripsFollowTheCycle();
    void titleClicks();
    void linkBannerOnTheRacePage();

private:
    int addParticipant(int startNumber, const QString &name);

    // Released in reverse order in cleanup: scoreboard, form, dialogs, and the directory last.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<TMainForm> m_form;
    std::unique_ptr<TTVForm> m_scoreboard;
};

void TestStationWiring::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Application paths and XDG_CONFIG_HOME both point into the temporary directory before the
    // form exists, so the form's files and settings land there.
    AppPaths::overrideForTests(m_dir->path());
    qputenv("XDG_CONFIG_HOME", m_dir->filePath(QStringLiteral("config")).toLocal8Bit());
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_form = std::make_unique<TMainForm>();
    m_scoreboard = std::make_unique<TTVForm>();
    // The scoreboard is attached before FormActivate, so activation already works with it.
    m_form->attachScoreboard(m_scoreboard.get());
    m_form->FormActivate();
    m_form->Timer1->stop(); // the test ticks by hand
    // On failure, the texts of any dialogs raised during start-up are printed.
    QVERIFY2(m_dialogs->calls().isEmpty(), qPrintable(m_dialogs->texts().join(QLatin1Char('\n'))));
}

void TestStationWiring::cleanup()
{
    m_scoreboard.reset();
    m_form.reset();
    m_dialogs.reset();
    m_dir.reset();
}

// Appends a row, sets the start number and name, then posts it. The first failing step returns -1;
// otherwise the posted row's CsuszoID is returned.
int TestStationWiring::addParticipant(int startNumber, const QString &name)
{
    DataSet *p = m_form->Data->CsuszokT;
    if (!p->append() || !p->setValue(QStringLiteral("Rajtszám"), startNumber) || !p->setValue(QStringLiteral("Név"), name) || !p->post())
        return -1;
    return p->value(QStringLiteral("CsuszoID")).toInt();
}

// Six rows: a siren, a red lamp and a green lamp for each of slides 1 and 2, with the colour each
// should have when off and when lit.
void TestStationWiring::slideLamps_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint32>("color");
    QTest::addColumn<qint32>("light");
    for (const char *n : {"1", "2"}) {
        QTest::addRow("Szirena%s", n) << QStringLiteral("Szirena") + QLatin1String(n) << TColor::clNavy << TColor::clAqua;
        QTest::addRow("PirosLampa%s", n) << QStringLiteral("PirosLampa") + QLatin1String(n) << TColor::clMaroon << qint32(10930928);
        QTest::addRow("ZoldLampa%s", n) << QStringLiteral("ZoldLampa") + QLatin1String(n) << TColor::clGreen << TColor::clLime;
    }
}

void TestStationWiring::slideLamps()
{
    QFETCH(QString, name);
    QFETCH(qint32, color);
    QFETCH(qint32, light);
    // The lookup is by object name, so a renamed lamp fails at the QVERIFY.
    auto *led = m_form->findChild<TLed *>(name);
    QVERIFY(led);
    QCOMPARE(led->Color(), color);
    QCOMPARE(led->Color_Light(), light);
    QCOMPARE(led->AbraColor(), 16384);
    QCOMPARE(led->Error_Light(), TColor::clBlack);
    QCOMPARE(led->Error_FontColor(), TColor::clYellow);
    QCOMPARE(led->size(), QSize(13, 25));
    QCOMPARE(led->Shape(), TShapeType::tst_Circle);
}

void TestStationWiring::lookupBoxes()
{
    // Start number 12 is the only participant, so each drop-down must list exactly one item, "12".
    addParticipant(12, QStringLiteral("Nagy Péter"));
    for (DBLookupCombo *box : {m_form->Rajtszam1, m_form->Rajtszam2}) {
        QCOMPARE(box->width(), 68);
        QCOMPARE(box->maxVisibleItems(), 25);
        QCOMPARE(box->count(), 1);
        QCOMPARE(box->itemText(0), QStringLiteral("12"));
    }
    for (QToolButton *ok : {m_form->OkBtn1, m_form->SpeedButton2})
        QCOMPARE(ok->size(), QSize(23, 28));
}

void TestStationWiring::buttonsReachTheCycle()
{
    const int id = addParticipant(5, QStringLiteral("Kiss Anna"));
    // ToolButton7 leaves race mode, as the end of this test shows; pressed first, it leaves the
    // red answer at 0.
    m_form->ToolButton7->click();
    QCOMPARE(m_form->Answer1->value(), 0);
    // The scoreboard is hidden first, so that race mode can be seen to show it again.
    m_scoreboard->hide();
    m_form->VersenyVanBtn->click();
    QVERIFY(m_form->Cycle->raceMode());
    QCOMPARE(m_form->Answer1->value(), 1);
    QCOMPARE(m_form->Answer2->value(), 1);
    QVERIFY(m_scoreboard->isVisible()); // race mode shows the scoreboard

    // This stands in for choosing the first drop-down item, participant 5, on the yellow slide.
    // The name and the scoreboard's start number both follow the choice.
    Q_EMIT m_form->Rajtszam2->activated(0);
    QCOMPARE(m_form->DBText2->text(), QStringLiteral("Kiss Anna"));
    QCOMPARE(m_scoreboard->SargaRajtszam->text(), QStringLiteral("5"));
    m_form->SpeedButton2->click();
    QCOMPARE(m_form->Answer2->value(), 2);
    QVERIFY(m_form->Cycle->NullaraVar(LaneCycle::Slide::Yellow));
    // OK with nobody chosen must not move the red answer past 1.
    m_form->OkBtn1->click(); // nobody on the red slide
    QCOMPARE(m_form->Answer1->value(), 1);
    QCOMPARE(m_form->Data->Mem2T->value(QStringLiteral("Csuszo2ID")).toInt(), id);

    m_form->ToolButton7->click();
    QVERIFY(!m_form->Cycle->raceMode());
    QCOMPARE(m_form->Answer2->value(), 0);
}

void TestStationWiring::fieldsLampsAndStripsFollowTheCycle()
{
    // The client's reply events reach the cycle, once each.
    const QList<quint16> reply{1234, 0, 3, 0, 6, 1};
    // The six values come with a count of 6. T1 shows 1234, H1 shows 3 and X2 shows 1, the only
    // cells holding those values.
    Q_EMIT m_form->Plc->OnReadHoldingRegisters(m_form->Plc, reply, 6);
    QCOMPARE(m_form->T1->text(), QStringLiteral("1234"));
    QCOMPARE(m_form->H1->text(), QStringLiteral("3"));
    QCOMPARE(m_form->X2->text(), QStringLiteral("1"));
    // The memo must end with one input line followed by the write line, so each event reaches the
    // cycle only once.
    Q_EMIT m_form->Plc->OnWriteResult(m_form->Plc, QList<quint16>(131, 0), 0);
    QVERIFY(m_form->Memo->toPlainText().endsWith(TimingTexts::InputOk + QLatin1Char('\n') + TimingTexts::WriteOk));
    QCOMPARE(m_form->Memo->toPlainText().count(TimingTexts::InputOk), 1);

    // The tick is called by hand. It sets the timer interval, and the lamps and strips follow the
    // reply above.
    m_form->Timer1Timer();
    QCOMPARE(m_form->Timer1->interval(), LaneCycle::IntervalMs);
    QVERIFY(!m_form->Szirena1->Active());
    QVERIFY(m_form->PirosLampa1->Active());
    QVERIFY(m_form->ZoldLampa1->Active());
    QVERIFY(m_form->Szirena2->Active());
    QVERIFY(!m_form->PirosLampa2->Active());
    QVERIFY(!m_form->PortOpen->Active());
    QCOMPARE(m_scoreboard->PirosHibaPanel->text(), TimingTexts::ErrorStrip);
    QCOMPARE(m_scoreboard->SargaHibaPanel->text(), QString());
    // Free track: the red record follows the PLC's time.
    QCOMPARE(m_form->Ido1->text(), QStringLiteral("12:340"));
    QCOMPARE(m_scoreboard->PirosIdo->text(), QStringLiteral("12:340"));
}

void TestStationWiring::titleClicks()
{
    // Béla is added before Anna, so a descending sort by Név puts Béla, start number 2, first.
    addParticipant(2, QStringLiteral("Béla"));
    addParticipant(1, QStringLiteral("Anna"));
    DataSet *participants = m_form->Data->CsuszokT;
    // The section is found through the model, and the header's click signal is emitted directly,
    // so no mouse or visible window is needed.
    auto clickTitle = [](DataGrid *grid, const QString &field) {
        const int section = grid->dataModel()->columnOfField(field);
        QVERIFY(section >= 0);
        Q_EMIT grid->horizontalHeader()->sectionClicked(section);
    };
    clickTitle(m_form->CsuszokGrid, QStringLiteral("Név"));
    QCOMPARE(participants->sort(), QStringLiteral("Név"));
    clickTitle(m_form->CsuszokGrid, QStringLiteral("Név"));
    QCOMPARE(participants->sort(), QStringLiteral("Név DESC"));
    QCOMPARE(m_form->Rajtszam1->itemText(0), QStringLiteral("2")); // Béla first in the drop-down too
    // The rankings keep best time first; their titles sort nothing.
    clickTitle(m_form->RxDBGrid1, QStringLiteral("Név"));
    clickTitle(m_form->RxDBGrid3, QStringLiteral("idő"));
    QCOMPARE(participants->sort(), QStringLiteral("Név DESC"));
    QCOMPARE(m_form->Data->Rangsor1T->sort(), QString());
    QCOMPARE(m_form->Data->Rangsor2T->sort(), QString());
    // The runs grid sorts its own rows.
    clickTitle(m_form->CsuszasokGrid, QStringLiteral("Idő"));
    QCOMPARE(m_form->Data->CsuszasT->sort(), QStringLiteral("Idő"));
    QCOMPARE(participants->sort(), QStringLiteral("Név DESC"));
    QVERIFY(m_dialogs->calls().isEmpty());
}

// The link warning stands between the race page's tool bar and its columns, where the operator looks,
// and speaks while race mode is on (here without any PLC address, so the link is down).
void TestStationWiring::linkBannerOnTheRacePage()
{
    // The form is shown so isVisible and geometry reflect the real layout.
    m_form->show();
    auto *banner = m_form->findChild<LinkBanner *>();
    QVERIFY(banner);
    QCOMPARE(banner->parentWidget(), m_form->RaceNotices);
    QVERIFY(!banner->isVisible());
    QTest::mouseClick(m_form->VersenyVanBtn, Qt::LeftButton);
    QVERIFY(m_form->Cycle->raceMode());
    QVERIFY(banner->isVisible());
    QCOMPARE(banner->text(), TimingTexts::LinkClosed);
    // Strict comparisons require the tool bar, the notice area and the columns to be stacked in
    // that order without overlap.
    QVERIFY(m_form->ToolBar1->geometry().bottom() < m_form->RaceNotices->geometry().top());
    QVERIFY(m_form->RaceNotices->geometry().bottom() < m_form->RaceColumns->geometry().top());
    QTest::mouseClick(m_form->ToolButton7, Qt::LeftButton);
    QVERIFY(!banner->isVisible());
}

QTEST_MAIN(TestStationWiring)
#include "tst_stationwiring.moc"
