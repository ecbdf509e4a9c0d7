#pragma once

#include <QList>
#include <QPrintPreviewDialog>

#include <memory>

class QAction;
class QComboBox;
class QPrintPreviewWidget;
class QToolBar;
class ReportDocument;
class ResultsModel;

// The print preview of a race's results: the toolkit's preview with a tool bar of ours above its
// own ("ResultsToolBar"): the lists to choose from ("ListKind") and the operator's three ways out,
// print, save as PDF, save as CSV. The page orientation follows the chosen list (certificates are
// landscape), so the toolkit's orientation and page setup buttons are hidden, and so is its print
// button, which would open a printer dialog past the seam; its other buttons speak Hungarian.
//
// The printer, file and overwrite dialogs and every message go through the station's dialog seam;
// a failed save or print is one message and leaves the preview open.
class ResultsPreview : public QPrintPreviewDialog
{
    Q_OBJECT
public:
    // One list on offer: its model, shown as a list or, for certificates, one page per placed
    // participant. The models are built before the preview opens and never change.
    struct Choice
    {
        QString title;
        std::shared_ptr<const ResultsModel> model;
        bool certificates = false;
    };

    // `printer` (not owned) is the preview's and the print's; it must outlive the preview.
    ResultsPreview(QPrinter *printer, QList<Choice> choices, QWidget *parent = nullptr);
    ~ResultsPreview() override;

    int currentChoice() const;
    const ResultsModel &currentModel() const;
    const ReportDocument &currentDocument() const;
    QPrintPreviewWidget *previewWidget() const { return m_preview; }

    // Where the save dialogs start; it follows the last file saved.
    void setSaveFolder(const QString &folder) { m_folder = folder; }
    QString saveFolder() const { return m_folder; }

    // The operator's actions (the tool bar's buttons trigger them).
    void printCurrent();
    void savePdf();
    void saveCsv();

    QComboBox *ListKind;
    QAction *PrintAction;
    QAction *SavePdfAction;
    QAction *SaveCsvAction;

Q_SIGNALS:
    // A file was written.
    void saved(const QString &path);

private:
    void choose(int index);
    void adaptToolBar(QToolBar *bar);
    QString askPath(const QString &title, const QString &suffix, const QString &filter);
    void save(const QString &path, const QByteArray &bytes);

    QList<Choice> m_choices;
    std::unique_ptr<ReportDocument> m_document;
    QPrintPreviewWidget *m_preview = nullptr;
    QString m_folder;
};
