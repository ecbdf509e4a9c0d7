#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QWidget;
class QueryDataSet;
class StationData;
class TArchiveForm;

// Archiving a race: the race gets a name and a remark (TArchiveForm), one row in Verseny, both
// slides' final rankings go into Indulók with places (red before yellow), and the participants and
// runs tables are emptied for the next race. Writing the race, its results and emptying the working
// tables is one transaction: a failure anywhere leaves the database exactly as it was, and the data
// sets are read again so that they match it.
//
// The race's corrections stay where they are and get the race's id, in the same transaction.
//
// Also the results filter of the archive page: IndulokT follows the race on which VersenyT stands.
class Archiver : public QObject
{
    Q_OBJECT
public:
    // `window` is the parent of the archive dialog and of its message boxes.
    Archiver(StationData *data, QWidget *window, QObject *parent = nullptr);

    // The "Archiválás" tool button of the race page: the whole sequence with the dialog and the
    // confirmation. Messages go through the dialog seam.
    void ToolButton5Click();

    // Writes the race and its results and empties the working tables, all or nothing. On failure
    // returns false with the message in *error, the database unchanged and the data sets re-read.
    bool archive(const QString &name, const QString &remark, QString *error);

    // The results filter: "VersenyID=" + the id of VersenyT's current race. Connected here to the
    // after-scroll events of VersenyT and SettingsT.
    void VersenyTAfterScroll();

    // How the dialog is shown; exec() unless replaced (tests fill and accept it without a modal loop).
    using FormRunner = std::function<int(TArchiveForm &)>;
    void setFormRunner(FormRunner runner) { m_runFormHook = std::move(runner); }

Q_SIGNALS:
    // A race has been archived: the database holds the archived race (emitted after the re-reading).
    void archived();

private:
    bool copyRanking(QueryDataSet *ranking, const QString &slide, const QVariant &raceId, QString *error);
    void reread();

    StationData *m_data;
    QWidget *m_window;
    FormRunner m_runFormHook;
};
