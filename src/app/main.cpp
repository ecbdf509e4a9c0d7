// Program entry: the main window, then the record editor, the scoreboard and the archive dialog
// (hidden), then the event loop until the main window closes.

#include "ArchivFrm.h"
#include "MainFrm.h"
#include "StationFont.h"
#include "TVFrm.h"
#include "TerminationSignals.h"
#include "TorzsEdt.h"

#include <QApplication>
#include <QtDebug>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (!StationFont::install())
        qWarning("Tahoma is not available; a similar font stands in.");

    TMainForm mainForm;
    TTorzsEdit torzsEdit;
    TTVForm tvForm;
    TArchiveForm archiveForm;
    mainForm.attachScoreboard(&tvForm);

    // A log-out or a service stop closes the main window as the operator would, saving what a close
    // saves, but without a message box that nobody would answer.
    TerminationSignals termination;
    if (!termination.isWatching())
        qWarning().noquote() << "SIGTERM and SIGINT end the station without saving:" << termination.errorString();
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &mainForm, &TMainForm::closeOnSignal);
    // The scoreboard may still be open: the main window alone decides when the program ends.
    QObject::connect(&mainForm, &TMainForm::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);

    mainForm.show();
    return app.exec();
}
