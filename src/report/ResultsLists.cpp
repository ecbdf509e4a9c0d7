/*
 * Builds the choices for the results preview from the station's data and runs the preview modally.
 * showLive builds them for the clock's current date. showArchived asks the builder for the
 * archived race, shows its error and stops on failure, and adds a certificates choice over the
 * both-slides model. Both end in preview, which owns the printer for the dialog's life and carries
 * the save folder from one preview to the next.
 */
#include "ResultsLists.h"

#include "Clock.h"
#include "Dialogs.h"
#include "ReportTexts.h"
#include "ResultsBuilder.h"
#include "ResultsPreview.h"

#include <QPrinter>
#include <QStandardPaths>

namespace {

// Each kind the builder offers becomes one list choice, in the builder's order, with its model
// built now and shared with the preview; none of these is a certificates choice.
void addLists(const ResultsBuilder &builder, QList<ResultsPreview::Choice> *choices)
{
    for (const ResultsBuilder::Kind kind : builder.kinds())
        choices->append({ResultsBuilder::title(kind), std::shared_ptr<const ResultsModel>(builder.build(kind)), false});
}

} // namespace

ResultsLists::ResultsLists(StationData *data, QWidget *window, QObject *parent)
    : QObject(parent)
    , m_data(data)
    , m_window(window)
    , m_folder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
{
}

void ResultsLists::showLive()
{
    QList<ResultsPreview::Choice> choices;
    addLists(ResultsBuilder::live(*m_data, Clock::now().date()), &choices);
    preview(choices);
}

void ResultsLists::showArchived()
{
    ResultsBuilder builder;
    QString error;
    // On failure no preview opens; the builder's error text is the only thing shown.
    if (!ResultsBuilder::archived(*m_data, &builder, &error)) {
        Dialogs::instance().message(error);
        return;
    }
    QList<ResultsPreview::Choice> choices;
    addLists(builder, &choices);
    // The certificates are made from the list of both slides, places as archived.
    const auto both = std::shared_ptr<const ResultsModel>(builder.build(ResultsBuilder::Kind::Both));
    choices.append({ReportTexts::KindCertificates, both, true});
    preview(choices);
}

void ResultsLists::preview(const QList<ResultsPreview::Choice> &choices)
{
    // The printer is declared before the preview, so the preview is destroyed first and never
    // outlives it.
    QPrinter printer(QPrinter::HighResolution);
    ResultsPreview preview(&printer, choices, m_window);
    preview.setSaveFolder(m_folder);
    Dialogs::instance().runModal(preview);
    // Read back after the modal run, so the next preview starts in the folder last saved to.
    m_folder = preview.saveFolder();
}
