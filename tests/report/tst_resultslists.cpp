// "Lista" in the real main window, from a fresh database: the race page's button opens the preview
// (answered through the dialog seam) with the live race, and its CSV is the race as the rankings
// show it; the archive page's button does the same for the selected archived race and its
// certificates. A failed save is one message and the station goes on as before.

#include "ReportFixture.h"
#include "../app/StationHome.h"

#include "ArchivFrm.h"
#include "Archiver.h"
#include "Clock.h"
#include "MainFrm.h"
#include "ResultsModel.h"
#include "ResultsPreview.h"
#include "ScriptedDialogs.h"
#include "StationFont.h"

#include <QAccessible>
#include <QComboBox>
#include <QPrintPreviewWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace {

// A fixed instant for the clock: the live race's date, the run timestamps and the date printed on
// the certificates all come from it, so 2026-06-01 17:30 shows up in every expected value.
const QDateTime Now(QDate(2026, 6, 1), QTime(17, 30));

// Clicks one of the preview's own tool bar buttons.
void click(ResultsPreview &preview, QAction *action)
{
    // Found by object name, so the preview must keep this name on its tool bar. A button outside
    // that bar would give a null widget here.
    auto *bar = preview.findChild<QToolBar *>(QStringLiteral("ResultsToolBar"));
    QTest::mouseClick(bar->widgetForAction(action), Qt::LeftButton);
}

// Shows the preview as exec() would and waits until it has drawn its pages.
void showPreview(ResultsPreview &preview, int *pages)
{
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    QTRY_VERIFY(preview.previewWidget()->pageCount() > 0);
    *pages = preview.previewWidget()->pageCount();
}

// What the preview showed when "Lista" opened it.
struct Opened
{
    QString title;
    QWidget *parent = nullptr;
    QString raceName;
    QDate raceDate;
    QStringList offered;
    int pages = 0;          // of the chosen list, as the preview drew it
    bool stayedOpen = false; // after the save
};

// Answers the next modal window as the operator would: the preview, on it the list `kind` (an index
// of the choice; -1 the last), saved with `action` under `path`, then closed.
void answerPreview(ScriptedDialogs &dialogs, int kind, QAction *ResultsPreview::*action, const QString &path, Opened *seen)
{
    // The callback runs when the click opens the preview. `seen` and `dialogs` must therefore
    // outlive the click, while `kind`, `action` and `path` are copied into the callback.
    dialogs.answerModal([&dialogs, kind, action, path, seen](QDialog &dialog) {
        auto *preview = qobject_cast<ResultsPreview *>(&dialog);
        if (!preview)
            return int(QDialog::Rejected);
        seen->title = preview->windowTitle();
        seen->parent = preview->parentWidget();
        seen->raceName = preview->currentModel().raceName();
        seen->raceDate = preview->currentModel().raceDate();
        for (int i = 0; i < preview->ListKind->count(); ++i)
            seen->offered << preview->ListKind->itemText(i);
        // -1 picks the last entry. For example, with four lists offered it sets index 3, which is
        // the certificates on the archive page.
        preview->ListKind->setCurrentIndex(kind < 0 ? preview->ListKind->count() - 1 : kind);
        // The callback receives the dialog in place of exec(), so the preview is shown and drawn
        // here before its page count means anything.
        showPreview(*preview, &seen->pages);
        // Queued before the click, because the save button's file dialog takes its answer from the
        // queue during the click.
        dialogs.answerSaveFileName(path);
        click(*preview, preview->*action);
        // Read before reject(), so it tells whether the save itself closed the preview.
        seen->stayedOpen = preview->isVisible();
        // Closing by reject() makes result() Rejected. That value is what the seam hands back to
        // "Lista" as the modal result.
        preview->reject();
        return preview->result();
    });
}

QStringList csvLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("<missing>")};
    // The first three bytes are dropped before decoding, so the file is expected to start with a
    // three-byte prefix such as a UTF-8 byte order mark. Lines end in CRLF.
    QStringList lines = QString::fromUtf8(file.readAll().mid(3)).split(QStringLiteral("\r\n"));
    // Removes the empty string left after the final CRLF, so the list holds exactly the header and
    // data rows.
    lines.removeAll(QString());
    return lines;
}

} // namespace

// Each test starts the real main window on a fresh station home, and only clicks and scripted
// dialog answers drive it.
class TestResultsLists : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void listPreviewsTheLiveRace();
    void archiveListOffersTheCertificates();
    void archiveListWithoutARace();
    void failedSaveLeavesTheStationAsItWas();
    void nextListIsSavedWhereTheLastWas();

private:
    void startStation();
    void enterRace();

    // Declared so that destruction runs form, then scoreboard, then home. The form holds a raw
    // pointer to the scoreboard, so the scoreboard must outlive it.
    std::unique_ptr<StationHome> m_home;
    std::unique_ptr<QWidget> m_scoreboard;
    std::unique_ptr<TMainForm> m_form;
};

void TestResultsLists::initTestCase()
{
    QVERIFY(StationFont::install());
    // Every test reads the fixed `Now` through the clock until cleanupTestCase() clears the
    // source.
    Clock::setSourceForTests([] { return Now; });
}

void TestResultsLists::cleanupTestCase()
{
    Clock::setSourceForTests({});
}

void TestResultsLists::init()
{
    // A new home per test gives each test its own empty database and its own dialog script.
    m_home = std::make_unique<StationHome>();
    QVERIFY(m_home->isValid());
}

void TestResultsLists::cleanup()
{
    m_form.reset();
    m_scoreboard.reset();
    // Any dialog the script had no answer for fails the test, and the failure message lists the
    // texts of those dialogs.
    QVERIFY2(m_home->dialogs().unexpected().isEmpty(), qPrintable(m_home->dialogs().unexpected().join(QLatin1Char('\n'))));
    // Every queued answer must have been used. A leftover one means an expected dialog never
    // appeared.
    QCOMPARE(m_home->dialogs().pendingAnswers(), 0);
    m_home.reset();
}

void TestResultsLists::startStation()
{
    m_scoreboard = std::make_unique<QWidget>();
    m_form = std::make_unique<TMainForm>();
    m_form->Scoreboard = m_scoreboard.get();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    // Called by hand after the window is exposed. startupDone() then confirms that startup
    // finished.
    m_form->FormActivate();
    QVERIFY(m_form->startupDone());
    // A fresh station must start without showing any message.
    QVERIFY2(m_home->dialogs().texts().isEmpty(), qPrintable(m_home->dialogs().texts().join(QLatin1Char('\n'))));
}

// Participants as the editor stores them, runs as the cycle stores and ranks them.
void TestResultsLists::enterRace()
{
    StationData *data = m_form->Data;
    // Three participants posted in this order. Each run below refers to them by 1, 2 and 3, and
    // the CSV shows the same numbers as start numbers.
    for (const QString &name : {QStringLiteral("Kiss Éva"), QStringLiteral("Őrsi Ödön"), QStringLiteral("Tűzoltó Ágnes")}) {
        QVERIFY(data->CsuszokT->append());
        QVERIFY(data->CsuszokT->setValue(QStringLiteral("Név"), name));
        QVERIFY(data->CsuszokT->post());
    }
    const struct
    {
        int participant;
        int hundredths;
        QString slide;
    } runs[] = {{1, 1234, Texts::SlideRed}, {2, 1199, Texts::SlideRed}, {3, 6123, Texts::SlideRed}, {2, 1500, Texts::SlideYellow}};
    int second = 0;
    for (const auto &r : runs) {
        DataSet *t = data->CsuszasT;
        // Timestamps run from 16:30:01 to 16:30:04, one hour before `Now` and one second apart, so
        // the runs fall on the race date in a fixed order.
        QVERIFY(t->append() && t->setValue(QStringLiteral("Időpont"), Now.addSecs(-3600 + ++second))
                && t->setValue(QStringLiteral("Idő"), RaceTime::fromHundredths(r.hundredths))
                && t->setValue(QStringLiteral("CsuszoID"), r.participant) && t->setValue(QStringLiteral("Lejtra"), r.slide)
                && t->post());
        // After each posted run, the ranking for that run's slide is requeried, as the cycle does,
        // so the list reads rankings that include it.
        QVERIFY((r.slide == Texts::SlideRed ? data->Rangsor1T : data->Rangsor2T)->requery());
    }
}

void TestResultsLists::listPreviewsTheLiveRace()
{
    startStation();
    enterRace();
    // The button is identified through its accessible name, so the test checks the label an
    // operator or screen reader sees, not only the widget pointer.
    QAccessibleInterface *button = QAccessible::queryAccessibleInterface(m_form->ToolButton4);
    QVERIFY(button);
    QCOMPARE(button->text(QAccessible::Name), QStringLiteral("Lista"));

    const QString csv = m_home->filePath(QStringLiteral("verseny.csv"));
    Opened seen;
    // Both slides on one list, saved as CSV.
    answerPreview(m_home->dialogs(), 2, &ResultsPreview::SaveCsvAction, csv, &seen);
    QTest::mouseClick(m_form->ToolButton4, Qt::LeftButton);

    // The first dialog the click raised was the modal preview itself, not a message.
    QCOMPARE(m_home->dialogs().calls().first().kind, ScriptedDialogs::Kind::Modal);
    QCOMPARE(seen.title, QStringLiteral("Nyomtatási kép – Aktuális verseny"));
    // The preview is parented to the main window.
    QCOMPARE(seen.parent, m_form.get());
    QCOMPARE(seen.raceName, QStringLiteral("Aktuális verseny"));
    QCOMPARE(seen.raceDate, Now.date());
    QCOMPARE(seen.offered, (QStringList{"Piros lejtő rangsora", "Sárga lejtő rangsora", "Mindkét lejtő rangsora",
                                        "A nap összes csúszása"}));
    QCOMPARE(seen.pages, 1);
    // Red ranks 2, 1, 3 by best time, and yellow holds only participant 2. Each row's last column
    // counts that participant's runs on that slide.
    QCOMPARE(csvLines(csv), (QStringList{"Lejtő;Helyezés;Rajtszám;Név;Legjobb idő;Csúszások",
                                         "piros;1;2;Őrsi Ödön;11:990;1", "piros;2;1;Kiss Éva;12:340;1",
                                         "piros;3;3;Tűzoltó Ágnes;1:01:230;1", "sárga;1;2;Őrsi Ödön;15:000;1"}));
    // The lists only read: the station's data and cycle are as they were.
    QCOMPARE(m_form->Data->CsuszasT->recordCount(), 4);
    // The station's timer keeps running while and after the list is shown.
    QVERIFY(m_form->Timer1->isActive());
}

void TestResultsLists::archiveListOffersTheCertificates()
{
    startStation();
    enterRace();
    // The archive form is run by this function instead of modally. It types the race name, presses
    // its first button and returns its result, so the archive is named "Nyári Kupa".
    m_form->RaceArchiver->setFormRunner([](TArchiveForm &f) {
        typeText(f.VersenyName, QStringLiteral("Nyári Kupa"));
        f.ToolButton1Click();
        return f.result();
    });
    // The archiving asks one yes/no question, and it is answered yes.
    m_home->dialogs().answerQuestion(true);
    QTest::mouseClick(m_form->ToolButton5, Qt::LeftButton);
    // The calls recorded while archiving are dropped, so they do not mix with what the list
    // raises.
    m_home->dialogs().clear();
    m_form->Pages->setCurrentWidget(m_form->TabSheet2);
    // Row 0 selects the race archived just above, which is the only one.
    m_form->VersenyGrid->setCurrentIndex(m_form->VersenyGrid->model()->index(0, 0));
    QVERIFY(m_form->ArchiveListButton->isVisible());

    const QString pdf = m_home->filePath(QStringLiteral("oklevelek.pdf"));
    Opened seen;
    // -1 takes the last entry, the certificates, saved as PDF.
    answerPreview(m_home->dialogs(), -1, &ResultsPreview::SavePdfAction, pdf, &seen);
    QTest::mouseClick(m_form->ArchiveListButton, Qt::LeftButton);

    QCOMPARE(seen.title, QStringLiteral("Nyomtatási kép – Nyári Kupa"));
    QCOMPARE(seen.offered, (QStringList{"Piros lejtő rangsora", "Sárga lejtő rangsora", "Mindkét lejtő rangsora",
                                        "Oklevelek (1–3. helyezettek)"}));
    // Three placed on the red slide, one on the yellow.
    QCOMPARE(seen.pages, 4);
    // The saved file must have as many pages as the preview drew.
    const PdfFile certificates(pdf);
    QCOMPARE(certificates.pageCount(), 4);
    // Raw text mode keeps each certificate's lines in order, so the name, place, slide and time
    // lines can be matched as one string.
    const QStringList texts = certificates.pages(PdfFile::Mode::Raw);
    QVERIFY(texts.at(0).contains(QStringLiteral("Őrsi Ödön\n1. helyezés\nPiros lejtő\nIdő: 11:990")));
    QVERIFY(texts.at(3).contains(QStringLiteral("Őrsi Ödön\n1. helyezés\nSárga lejtő\nIdő: 15:000")));
    // The third page is the third place on red. Like every certificate page checked here, it
    // carries the archived race's name and the date from the fixed clock.
    QVERIFY(texts.at(2).contains(QStringLiteral("Nyári Kupa")));
    QVERIFY(texts.at(2).contains(QStringLiteral("2026. június 1.")));
}

void TestResultsLists::archiveListWithoutARace()
{
    startStation();
    // No archived race exists or is selected, so the button only raises a message.
    QTest::mouseClick(m_form->ArchiveListButton, Qt::LeftButton);
    QCOMPARE(m_home->dialogs().texts(), QStringList{QStringLiteral("Nincs kiválasztott archivált verseny.")});
    // The message came before any other dialog, and no preview opened.
    QCOMPARE(m_home->dialogs().calls().first().kind, ScriptedDialogs::Kind::Message);
}

void TestResultsLists::failedSaveLeavesTheStationAsItWas()
{
    startStation();
    enterRace();
    // The "pendrive" folder is never created, so the PDF save has nowhere to go.
    const QString gone = m_home->filePath(QStringLiteral("pendrive/lista.pdf"));
    Opened seen;
    answerPreview(m_home->dialogs(), 0, &ResultsPreview::SavePdfAction, gone, &seen);
    QTest::mouseClick(m_form->ToolButton4, Qt::LeftButton);
    // The message names the path and the cause, with its parts separated by \r.
    QCOMPARE(m_home->dialogs().texts().last(),
             QStringLiteral("Nem sikerült menteni a fájlt:\r%1\r\rA mappa nem létezik.").arg(gone));
    QVERIFY(seen.stayedOpen);
    QVERIFY(m_form->Timer1->isActive());
    QCOMPARE(m_form->Data->CsuszasT->recordCount(), 4);
    // The participants grid still shows the three participants.
    QCOMPARE(m_form->RxDBGrid1->model()->rowCount(), 3);

    // "Lista" works again at once.
    m_home->dialogs().clear();
    // This time the preview is closed with whatever result it holds, without saving.
    m_home->dialogs().answerModal([](QDialog &dialog) { return dialog.result(); });
    QTest::mouseClick(m_form->ToolButton4, Qt::LeftButton);
    // Only the preview opened, so no message is left over from the failed save.
    QCOMPARE(m_home->dialogs().calls().size(), 1);
}

void TestResultsLists::nextListIsSavedWhereTheLastWas()
{
    startStation();
    enterRace();
    // The folder must exist before the first save, or that save would fail as in the test above.
    QVERIFY(QDir(m_home->filePath(QString())).mkdir(QStringLiteral("listak")));
    const QString folder = m_home->filePath(QStringLiteral("listak"));
    Opened first;
    answerPreview(m_home->dialogs(), 0, &ResultsPreview::SavePdfAction, folder + QStringLiteral("/piros.pdf"), &first);
    QTest::mouseClick(m_form->ToolButton4, Qt::LeftButton);
    QVERIFY(QFile::exists(folder + QStringLiteral("/piros.pdf")));

    // "Lista" again, later: the save dialog offers the folder of the last list saved.
    m_home->dialogs().clear();
    Opened second;
    // Index 1 is the second list, yellow, and it is saved as CSV this time.
    answerPreview(m_home->dialogs(), 1, &ResultsPreview::SaveCsvAction, folder + QStringLiteral("/sarga.csv"), &second);
    QTest::mouseClick(m_form->ToolButton4, Qt::LeftButton);
    QCOMPARE(m_home->dialogs().calls().last().kind, ScriptedDialogs::Kind::SaveFile);
    // The suggested path is the previous save's folder joined with "<race name> - <list
    // title>.csv". It is not the station home.
    QCOMPARE(m_home->dialogs().calls().last().text,
             QDir(folder).filePath(QStringLiteral("Aktuális verseny - Sárga lejtő rangsora.csv")));
}

QTEST_MAIN(TestResultsLists)
#include "tst_resultslists.moc"
