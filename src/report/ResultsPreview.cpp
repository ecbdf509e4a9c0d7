/*
 * Extends the toolkit's print preview dialog with a list chooser and print, PDF and CSV actions.
 * The constructor builds the chooser and actions, reworks the toolkit's tool bar, then calls
 * choose(0). choose makes the document for the selected choice and sets the printer's page layout
 * and document name from it; paintRequested draws that document into the preview. Print and PDF
 * act on the current document, CSV on the current model. Saving asks for a path through the dialog
 * seam, remembers its folder, writes through ReportFile and emits saved on success.
 */
#include "ResultsPreview.h"

#include "CertificateDocument.h"
#include "CsvExport.h"
#include "Dialogs.h"
#include "ListDocument.h"
#include "ReportFile.h"
#include "ReportTexts.h"
#include "ResultsModel.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRegularExpression>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace {

namespace T = ReportTexts;

// The toolkit's own text of one of its preview buttons (translated, when a translation is loaded).
QString toolkitText(const char *source)
{
    // The dialog's own texts are translated in the "QPrintPreviewDialog" context, so looking them
    // up there matches its buttons whichever translation is loaded.
    return QCoreApplication::translate("QPrintPreviewDialog", source);
}

// A file name from the race and the list: characters no file system takes become "_".
QString fileNameFor(const QString &raceName, const QString &listTitle)
{
    QString name = raceName + QStringLiteral(" - ") + listTitle;
    // Each forbidden character, backslash, slash, colon, asterisk, question mark, double quote,
    // angle brackets, bar or a control character, is replaced on its own: "Spring Cup" and "1/2"
    // give "Spring Cup - 1_2".
    name.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]")), QStringLiteral("_"));
    return name;
}

} // namespace

ResultsPreview::ResultsPreview(QPrinter *printer, QList<Choice> choices, QWidget *parent)
    : QPrintPreviewDialog(printer, parent)
    , m_choices(std::move(choices))
{
    setObjectName(QStringLiteral("ResultsPreview"));
    // The base dialog builds its preview widget and tool bar inside itself; both are found by
    // type.
    m_preview = findChild<QPrintPreviewWidget *>();
    QToolBar *bar = findChild<QToolBar *>();

    ListKind = new QComboBox(this);
    ListKind->setObjectName(QStringLiteral("ListKind"));
    ListKind->setAccessibleName(T::ListLabel.trimmed());
    ListKind->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Items follow m_choices in order, so the combo's index is the index into m_choices that
    // currentChoice, currentModel and askPath rely on.
    for (const Choice &choice : std::as_const(m_choices))
        ListKind->addItem(choice.title);

    const auto action = [this](const QString &name, const QString &text, const QIcon &icon) {
        auto *a = new QAction(icon, text, this);
        a->setObjectName(name);
        return a;
    };
    // Print gets no icon here; adaptToolBar copies the toolkit's print icon onto it.
    PrintAction = action(QStringLiteral("PrintAction"), T::ActionPrint, QIcon());
    SavePdfAction = action(QStringLiteral("SavePdfAction"), T::ActionSavePdf, style()->standardIcon(QStyle::SP_DialogSaveButton));
    SaveCsvAction = action(QStringLiteral("SaveCsvAction"), T::ActionSaveCsv,
                           style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    // Must come after the three actions exist, since it copies an icon onto PrintAction and places
    // all three on the new tool bar.
    adaptToolBar(bar);

    connect(PrintAction, &QAction::triggered, this, &ResultsPreview::printCurrent);
    connect(SavePdfAction, &QAction::triggered, this, &ResultsPreview::savePdf);
    connect(SaveCsvAction, &QAction::triggered, this, &ResultsPreview::saveCsv);
    // Emitted whenever the preview redraws, so it draws whichever document is current; with none
    // the pages stay blank.
    connect(this, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *target) {
        if (m_document)
            m_document->print(*target);
    });
    // Adding the first item already made index 0 current before this connection, so no signal came
    // for it and choose(0) is called directly.
    connect(ListKind, &QComboBox::currentIndexChanged, this, &ResultsPreview::choose);
    choose(0);
    resize(1000, 800);
}

ResultsPreview::~ResultsPreview() = default;

void ResultsPreview::adaptToolBar(QToolBar *bar)
{
    // Pairs each toolkit button text with the station's own text; matching is done on the
    // translated form.
    const struct
    {
        const char *source;
        QString text;
    } texts[] = {{"Next page", T::PreviewNextPage},        {"Previous page", T::PreviewPreviousPage},
                 {"First page", T::PreviewFirstPage},      {"Last page", T::PreviewLastPage},
                 {"Fit width", T::PreviewFitWidth},        {"Fit page", T::PreviewFitPage},
                 {"Zoom in", T::PreviewZoomIn},            {"Zoom out", T::PreviewZoomOut},
                 {"Show single page", T::PreviewSinglePage}, {"Show facing pages", T::PreviewFacingPages},
                 {"Show overview of all pages", T::PreviewAllPages}};
    for (QAction *a : bar->actions()) {
        const QString text = a->text();
        if (text == toolkitText("Print")) {
            // Ours prints through the station's printer dialog and keeps the preview open.
            PrintAction->setIcon(a->icon());
            a->setVisible(false);
        } else if (text == toolkitText("Page setup") || text == toolkitText("Portrait") || text == toolkitText("Landscape")) {
            a->setVisible(false);
        } else {
            // A toolkit action whose text matches no entry keeps its own text.
            for (const auto &t : texts) {
                if (text == toolkitText(t.source))
                    a->setText(t.text);
            }
        }
    }

    // The list and the ways out get a tool bar of their own, above the toolkit's page buttons.
    auto *window = qobject_cast<QMainWindow *>(bar->parentWidget());
    auto *own = new QToolBar(window);
    own->setObjectName(QStringLiteral("ResultsToolBar"));
    own->setMovable(false);
    auto *label = new QLabel(T::ListLabel, own);
    label->setBuddy(ListKind);
    // The chooser moves from the dialog onto the station's tool bar, beside its label.
    ListKind->setParent(own);
    own->addWidget(label);
    own->addWidget(ListKind);
    own->addSeparator();
    for (QAction *a : {PrintAction, SavePdfAction, SaveCsvAction}) {
        own->addAction(a);
        // The tool bar made a button for the action; it is named after the action, so
        // PrintAction's button becomes "PrintActionButton".
        if (auto *button = qobject_cast<QToolButton *>(own->widgetForAction(a))) {
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            button->setObjectName(a->objectName() + QStringLiteral("Button"));
        }
    }
    if (window) {
        // Puts the station's bar before the toolkit's, and the break sends the toolkit's bar to a
        // row of its own below it.
        window->insertToolBar(bar, own);
        window->insertToolBarBreak(bar);
    }
}

int ResultsPreview::currentChoice() const
{
    return ListKind->currentIndex();
}

const ResultsModel &ResultsPreview::currentModel() const
{
    return *m_choices.at(currentChoice()).model;
}

const ReportDocument &ResultsPreview::currentDocument() const
{
    return *m_document;
}

void ResultsPreview::choose(int index)
{
    // An out-of-range index, such as -1 from an emptied combo, keeps the current document.
    if (index < 0 || index >= m_choices.size())
        return;
    const Choice &choice = m_choices.at(index);
    if (choice.certificates)
        m_document = std::make_unique<CertificateDocument>(*choice.model);
    else
        m_document = std::make_unique<ListDocument>(*choice.model);
    // Certificates have no CSV form, so the action is disabled while they are shown.
    SaveCsvAction->setEnabled(!choice.certificates);
    setWindowTitle(T::PreviewTitle.arg(choice.model->raceName()));
    // The printer takes the document's page layout, so the preview and the print use the
    // orientation the chosen list needs.
    printer()->setPageLayout(m_document->pageLayout());
    printer()->setDocName(m_document->title());
    // Before the preview is first shown it draws itself; after that, each change redraws it.
    if (isVisible())
        m_preview->updatePreview();
}

void ResultsPreview::printCurrent()
{
    QPrinter &target = *printer();
    // A cancelled printer dialog prints nothing.
    if (!Dialogs::instance().choosePrinter(target))
        return;
    // A failed print is reported in one message and the preview stays open.
    if (!m_document->print(target))
        Dialogs::instance().message(T::PrintFailed);
    // The printer dialog may have changed the paper; the preview shows the document's own again.
    choose(currentChoice());
}

QString ResultsPreview::askPath(const QString &title, const QString &suffix, const QString &filter)
{
    const Choice &choice = m_choices.at(currentChoice());
    // With folder "D:/Results", race "Spring Cup", list "Both" and suffix "pdf", the suggestion is
    // "D:/Results/Spring Cup - Both.pdf".
    const QString suggested = QDir(m_folder).filePath(fileNameFor(choice.model->raceName(), choice.title)) + QLatin1Char('.') + suffix;
    QString path = Dialogs::instance().saveFileName(title, suggested, filter);
    // An empty path means the operator cancelled.
    if (path.isEmpty())
        return QString();
    // The suffix is added only when the typed name has none: "list" becomes "list.csv", while
    // "list.txt" stays as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + suffix;
    // Declining the overwrite returns empty, the same as a cancel.
    if (QFileInfo::exists(path) && !Dialogs::instance().question(T::Overwrite.arg(QDir::toNativeSeparators(path))))
        return QString();
    // The folder is remembered only once a path is accepted.
    m_folder = QFileInfo(path).absolutePath();
    return path;
}

void ResultsPreview::save(const QString &path, const QByteArray &bytes)
{
    QString message;
    // Empty bytes count as a failed export and are reported as an incomplete write, without
    // touching the file.
    if (bytes.isEmpty())
        message = T::SaveFailed.arg(QDir::toNativeSeparators(path), T::WriteIncomplete);
    else if (ReportFile::write(path, bytes, &message)) {
        Q_EMIT saved(path);
        return;
    }
    Dialogs::instance().message(message);
}

void ResultsPreview::savePdf()
{
    const QString path = askPath(T::SavePdfTitle, QStringLiteral("pdf"), T::PdfFilter);
    if (!path.isEmpty())
        save(path, m_document->toPdf());
}

void ResultsPreview::saveCsv()
{
    // The check repeats the disabled action's rule, because saveCsv is public and can be called
    // without the button.
    if (m_choices.at(currentChoice()).certificates)
        return;
    const QString path = askPath(T::SaveCsvTitle, QStringLiteral("csv"), T::CsvFilter);
    if (!path.isEmpty())
        save(path, CsvExport::toCsv(currentModel()));
}
