// Program entry: the main window and the scoreboard (hidden until the start-up sequence shows it),
// then the event loop until the main window closes. The record editor and the archive dialog are made
// by the operations that use them, one per use.

#include "MainFrm.h"
#include "ShellTexts.h"
#include "StationFont.h"
#include "TVFrm.h"
#include "TerminationSignals.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QtDebug>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (!StationFont::install())
        qWarning("Tahoma is not available; a similar font stands in.");
    // The toolkit's own texts (the colour and font dialogs, an edit's menu, socket failures) in the
    // operator's language.
    QTranslator toolkitTexts;
    if (toolkitTexts.load(QLocale(QLocale::Hungarian, QLocale::Hungary), ShellTexts::ToolkitTranslation,
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&toolkitTexts);
    else
        qWarning("The toolkit's Hungarian texts are not installed; its own texts stay in English.");

    TMainForm mainForm;
    TTVForm tvForm;
    mainForm.attachScoreboard(&tvForm);
    mainForm.startWebScreens();

    // A log-out or a service stop closes the main window as the operator would, saving what a close
    // saves, but without a message box that nobody would answer.
    TerminationSignals termination;
    if (!termination.isWatching())
        qWarning().noquote() << "SIGTERM and SIGINT end the station without saving:" << termination.errorString();
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &mainForm, &TMainForm::closeOnSignal);
    // The scoreboard may still be open: the main window alone decides when the program ends. exit(),
    // not quit(): quit() would close the scoreboard first, and its stored layout would then say it was
    // not showing.
    QObject::connect(&mainForm, &TMainForm::closed, &app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);

    mainForm.show();
    return app.exec();
}
