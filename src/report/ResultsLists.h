#pragma once

#include "ResultsPreview.h"

#include <QObject>
#include <QString>

class QWidget;
class StationData;

// The results lists of the main window: "Lista" on the race page previews the live race, the
// archive page's "Lista" the archived race selected there. Each press reads the race once (see
// ResultsBuilder) and opens the preview (ResultsPreview) through the dialog seam; the lists only
// read the station's data, never write it.
class ResultsLists : public QObject
{
    Q_OBJECT
public:
    // `window` is the parent of the preview and its messages.
    ResultsLists(StationData *data, QWidget *window, QObject *parent = nullptr);

    // The live race: each slide's ranking, both slides on one list, all runs of the day.
    void showLive();
    // The race VersenyT stands on: each slide's ranking, both slides, the certificates.
    void showArchived();

private:
    void preview(const QList<ResultsPreview::Choice> &choices);

    StationData *m_data;
    QWidget *m_window;
    QString m_folder; // where the save dialogs start: the documents folder, then the last one used
};
