// The print preview of the results: the lists on offer, the pages it draws, and the operator's
// ways out (print, save as PDF, save as CSV), each clicked on its tool bar button, with the printer,
// file and overwrite dialogs answered through the dialog seam. A failed save or print is one message
// and the preview stays open.

#include "ReportFixture.h"

#include "CertificateDocument.h"
#include "CsvExport.h"
#include "ListDocument.h"
#include "ResultsBuilder.h"
#include "ResultsModel.h"
#include "ResultsPreview.h"
#include "ScriptedDialogs.h"
#include "StationFont.h"

#include <QAction>
#include <QComboBox>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using Kind = ResultsBuilder::Kind;
using Kindd = ScriptedDialogs::Kind;

// Unlike the main-window tests, a preview is built here directly on a small stored race, with its
// own printer and dialog script.
class TestResultsPreview : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void offersTheListsInHungarian();
    void drawsTheChosenList();
    void savesPdfAndCsv();
    void overwriteIsAskedFirst();
    void failedSaveIsOneMessageAndThePreviewStays();
    void printsThroughThePrinterDialog();

private:
    // Opens a preview of the small race's lists and a page of certificates, shown and drawn.
    void open();
    void click(QAction *action);
    // Returns an empty array when the file cannot be opened, so a missing file compares unequal to
    // any non-empty expected content.
    QByteArray read(const QString &path) const;

    // The cleanup order matters: the preview is reset before the printer, because it was given a
    // raw printer pointer.
    std::unique_ptr<RaceDatabase> m_db;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<ResultsPreview> m_preview;
    // Holds the entries handed to the preview. Each one carries a title, a shared model and a flag
    // that is true only for the certificates entry.
    QList<ResultsPreview::Choice> m_choices;
};

void TestResultsPreview::initTestCase()
{
    QVERIFY(StationFont::install());
}

void TestResultsPreview::init()
{
    m_db = std::make_unique<RaceDatabase>();
    QVERIFY(m_db->open());
    SmallRace race;
    // Each test starts from a fresh database holding the small race.
    QVERIFY(race.store(*m_db));
    m_dialogs = std::make_unique<ScriptedDialogs>();
}

void TestResultsPreview::cleanup()
{
    m_preview.reset();
    m_printer.reset();
    m_choices.clear();
    QVERIFY2(m_dialogs->unexpected().isEmpty(), qPrintable(m_dialogs->unexpected().join(QLatin1Char('\n'))));
    QCOMPARE(m_dialogs->pendingAnswers(), 0);
    m_dialogs.reset();
    m_db.reset();
}

void TestResultsPreview::open()
{
    const ResultsBuilder builder = ResultsBuilder::live(m_db->data, QDate(2026, 6, 1));
    // One entry per list kind the builder offers, in the builder's order. The certificates entry
    // is appended after them, built on the both-slides model.
    for (const Kind kind : builder.kinds())
        m_choices.append({ResultsBuilder::title(kind), std::shared_ptr<const ResultsModel>(builder.build(kind)), false});
    m_choices.append({QStringLiteral("Oklevelek (1–3. helyezettek)"),
                      std::shared_ptr<const ResultsModel>(builder.build(Kind::Both)), true});
    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    m_preview = std::make_unique<ResultsPreview>(m_printer.get(), m_choices);
    // The save folder is the database directory, so suggested file names are placed there.
    m_preview->setSaveFolder(m_db->dir.path());
    m_preview->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_preview.get()));
    // Pages are drawn asynchronously, so the test waits until at least one exists.
    QTRY_VERIFY(m_preview->previewWidget()->pageCount() > 0);
}

void TestResultsPreview::click(QAction *action)
{
    auto *bar = m_preview->findChild<QToolBar *>(QStringLiteral("ResultsToolBar"));
    auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(action));
    // A hidden button would still have a widget, so visibility is checked before the click.
    QVERIFY(button && button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
}

QByteArray TestResultsPreview::read(const QString &path) const
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestResultsPreview::offersTheListsInHungarian()
{
    open();
    QCOMPARE(m_preview->windowTitle(), QStringLiteral("Nyomtatási kép – Aktuális verseny"));
    QStringList offered;
    for (int i = 0; i < m_preview->ListKind->count(); ++i)
        offered << m_preview->ListKind->itemText(i);
    QCOMPARE(offered, (QStringList{"Piros lejtő rangsora", "Sárga lejtő rangsora", "Mindkét lejtő rangsora",
                                   "A nap összes csúszása", "Oklevelek (1–3. helyezettek)"}));

    // What the tool bar shows: the toolkit's page buttons in Hungarian, the orientation and page
    // setup (fixed by the list) and the toolkit's own print (which would skip the seam) hidden.
    QStringList shown;
    // Every tool bar is collected, including the toolkit's own. An action counts only if it has a
    // label, is not a separator, and both the action and its widget are visible.
    for (QToolBar *bar : m_preview->findChildren<QToolBar *>()) {
        for (QAction *a : bar->actions()) {
            QWidget *w = bar->widgetForAction(a);
            if (a->isVisible() && !a->isSeparator() && !a->text().isEmpty() && w && w->isVisible())
                shown << a->text();
        }
    }
    QStringList expected{"Nyomtatás", "Mentés PDF-be", "Mentés CSV-be", "Oldalszélesség", "Teljes oldal", "Kicsinyítés",
                         "Nagyítás", "Első oldal", "Előző oldal", "Következő oldal", "Utolsó oldal", "Egy oldal",
                         "Két oldal egymás mellett", "Minden oldal"};
    // Both lists are sorted because only the set of labels is checked, not their order on the
    // bars.
    shown.sort();
    expected.sort();
    QCOMPARE(shown, expected);
}

void TestResultsPreview::drawsTheChosenList()
{
    open();
    // The first entry is current when the preview opens.
    QCOMPARE(m_preview->currentModel().title(), QStringLiteral("Piros lejtő rangsora"));
    QCOMPARE(m_preview->previewWidget()->pageCount(), 1);
    QCOMPARE(m_preview->printer()->pageLayout().orientation(), QPageLayout::Portrait);

    // The certificates: one landscape page per placed participant, no CSV.
    QTest::keyClick(m_preview->ListKind, Qt::Key_End);
    QCOMPARE(m_preview->currentChoice(), 4);
    QTRY_COMPARE(m_preview->previewWidget()->pageCount(), 3);
    QCOMPARE(m_preview->printer()->pageLayout().orientation(), QPageLayout::Landscape);
    // CSV is disabled for the certificates entry.
    QVERIFY(!m_preview->SaveCsvAction->isEnabled());
    QVERIFY(dynamic_cast<const CertificateDocument *>(&m_preview->currentDocument()));

    // One entry up is index 3, the day's list of all runs. It turns the page back to portrait and
    // enables CSV again.
    QTest::keyClick(m_preview->ListKind, Qt::Key_Up);
    QCOMPARE(m_preview->currentModel().title(), QStringLiteral("A nap összes csúszása"));
    QTRY_COMPARE(m_preview->printer()->pageLayout().orientation(), QPageLayout::Portrait);
    QVERIFY(m_preview->SaveCsvAction->isEnabled());
}

void TestResultsPreview::savesPdfAndCsv()
{
    open();
    QSignalSpy saved(m_preview.get(), &ResultsPreview::saved);
    // The operator takes the suggested name for the PDF, and types one without ".csv" for the CSV.
    const QString pdfPath = m_db->dir.filePath(QStringLiteral("Aktuális verseny - Piros lejtő rangsora.pdf"));
    // The name is answered without an extension. The save appends ".csv", and the saved() signal
    // reports the path with the extension.
    const QString csvPath = m_db->dir.filePath(QStringLiteral("eredmeny"));
    m_dialogs->answerSaveFileName(pdfPath);
    click(m_preview->SavePdfAction);
    m_dialogs->answerSaveFileName(csvPath);
    click(m_preview->SaveCsvAction);

    QCOMPARE(m_dialogs->calls().size(), 2);
    QCOMPARE(m_dialogs->calls().at(0).kind, Kindd::SaveFile);
    QCOMPARE(m_dialogs->calls().at(0).title, QStringLiteral("Mentés PDF-be"));
    QCOMPARE(m_dialogs->calls().at(0).text, pdfPath);
    QCOMPARE(m_dialogs->calls().at(1).title, QStringLiteral("Mentés CSV-be"));
    // The dialog's text is the suggested path, "<race name> - <list title>.csv" in the save
    // folder, whatever name is then answered.
    QCOMPARE(m_dialogs->calls().at(1).text,
             m_db->dir.filePath(QStringLiteral("Aktuális verseny - Piros lejtő rangsora.csv")));
    QCOMPARE(saved.size(), 2);
    QCOMPARE(saved.at(1).at(0).toString(), csvPath + QStringLiteral(".csv"));

    // The files are what the preview draws and what the list holds.
    const QStringList pages = PdfFile(pdfPath).pages();
    // The list is rendered afresh from the current model to compare against, so the saved PDF must
    // match the text of that rendering page for page.
    const QStringList drawn = PdfFile(ListDocument(m_preview->currentModel()).toPdf()).pages();
    QCOMPARE(pages, drawn);
    QVERIFY(pages.first().contains(QStringLiteral("Tűzoltó Ágnes")));
    // The CSV must be byte for byte what CsvExport produces for the current model.
    QCOMPARE(read(csvPath + QStringLiteral(".csv")), CsvExport::toCsv(m_preview->currentModel()));
    QVERIFY(m_preview->isVisible());
    // The folder stays the same after both saves, since both went into it.
    QCOMPARE(m_preview->saveFolder(), m_db->dir.path());
}

void TestResultsPreview::overwriteIsAskedFirst()
{
    open();
    const QString path = m_db->dir.filePath(QStringLiteral("lista.csv"));
    QFile file(path);
    const QByteArray earlier = QStringLiteral("korábbi").toUtf8();
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(earlier) == earlier.size());
    file.close();

    m_dialogs->answerSaveFileName(path);
    // The first overwrite question is answered no, and the earlier content must survive.
    m_dialogs->answerQuestion(false);
    click(m_preview->SaveCsvAction);
    QCOMPARE(m_dialogs->calls().last().kind, Kindd::Question);
    QCOMPARE(m_dialogs->calls().last().text, QStringLiteral("A fájl már létezik:\r%1\r\rFelülírja?").arg(path));
    QCOMPARE(read(path), earlier);

    m_dialogs->answerSaveFileName(path);
    // This time the question is answered yes, and the file is replaced with the CSV.
    m_dialogs->answerQuestion(true);
    click(m_preview->SaveCsvAction);
    QCOMPARE(read(path), CsvExport::toCsv(m_preview->currentModel()));

    // A cancelled save dialog writes nothing and asks nothing more.
    m_dialogs->clear();
    // An empty name stands for a cancelled save dialog.
    m_dialogs->answerSaveFileName(QString());
    click(m_preview->SavePdfAction);
    // Only the save dialog itself is recorded: no overwrite question and no message.
    QCOMPARE(m_dialogs->calls().size(), 1);
}

void TestResultsPreview::failedSaveIsOneMessageAndThePreviewStays()
{
    open();
    const QString gone = m_db->dir.filePath(QStringLiteral("pendrive/lista.pdf"));
    m_dialogs->answerSaveFileName(gone);
    click(m_preview->SavePdfAction);
    QCOMPARE(m_dialogs->texts().last(), QStringLiteral("Nem sikerült menteni a fájlt:\r%1\r\rA mappa nem létezik.").arg(gone));
    QCOMPARE(m_dialogs->calls().last().kind, Kindd::Message);
    QVERIFY(m_preview->isVisible());
    // The failed save leaves no file behind.
    QVERIFY(!QFile::exists(gone));

    // The folder is back: the same save works.
    QVERIFY(QDir(m_db->dir.path()).mkdir(QStringLiteral("pendrive")));
    m_dialogs->answerSaveFileName(gone);
    click(m_preview->SavePdfAction);
    QCOMPARE(PdfFile(gone).pageCount(), 1);
}

void TestResultsPreview::printsThroughThePrinterDialog()
{
    open();
    QTest::keyClick(m_preview->ListKind, Qt::Key_End); // the certificates
    QTRY_COMPARE(m_preview->previewWidget()->pageCount(), 3);

    // The printer dialog's choice: print into a file, so the print can be read back.
    const QString printed = m_db->dir.filePath(QStringLiteral("nyomtatas.pdf"));
    QString docName;
    // The answer sets the output file on the printer the dialog received, so the print lands in a
    // PDF that can be read back. Returning true accepts the dialog.
    m_dialogs->answerPrinter([&](QPrinter &printer) {
        docName = printer.docName();
        printer.setOutputFileName(printed);
        return true;
    });
    click(m_preview->PrintAction);
    // The print job is named "<list title> – <race name>".
    QCOMPARE(docName, QStringLiteral("Oklevelek (1–3. helyezettek) – Aktuális verseny"));
    const PdfFile print(printed);
    QCOMPARE(print.pageCount(), 3);
    // The printed pages must have the same text as the current document rendered to PDF.
    QCOMPARE(print.pages(), PdfFile(m_preview->currentDocument().toPdf()).pages());
    QVERIFY(print.info(QStringLiteral("Page size")).contains(QStringLiteral("595")));
    QVERIFY(m_preview->isVisible());

    // Cancelled: nothing printed.
    QVERIFY(QFile::remove(printed));
    m_dialogs->answerPrinter([](QPrinter &) { return false; });
    click(m_preview->PrintAction);
    QVERIFY(!QFile::exists(printed));

    // A printer that refuses the job: one message, the preview stays.
    m_dialogs->answerPrinter([&](QPrinter &printer) {
        // The "nincs" folder is never created, so the printer cannot open its output.
        printer.setOutputFileName(m_db->dir.filePath(QStringLiteral("nincs/nyomtatas.pdf")));
        return true;
    });
    // The toolkit warning is declared expected. If it does not appear, QTest fails the test.
    QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
    click(m_preview->PrintAction);
    QCOMPARE(m_dialogs->texts().last(), QStringLiteral("Nem sikerült nyomtatni: a nyomtató nem fogadta a dokumentumot."));
    QVERIFY(m_preview->isVisible());
    // After the refused print, the preview still shows the three certificate pages.
    QCOMPARE(m_preview->previewWidget()->pageCount(), 3);
}

QTEST_MAIN(TestResultsPreview)
#include "tst_resultspreview.moc"
