// Renders the main window's three pages, with a small sample race in them, to PNG files so that
// anyone can see the layout without starting the station:
//
//   render_screens [folder]      (default: the source tree's docs/screens)
//
// Runs headless; the station's files go to a temporary folder.

#include "MainFrm.h"
#include "ScreenSetup.h"
#include "ScriptedDialogs.h"
#include "TVFrm.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTextStream>

int main(int argc, char **argv)
{
    ScreenSetup::headless();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(SCREENS_DIR);
    QTemporaryDir station;
    if (!ScreenSetup::prepare(station, folder, out))
        return 1;
    ScriptedDialogs dialogs;

    TMainForm form;
    TTVForm board;
    form.attachScoreboard(&board);
    form.FormActivate();
    if (!dialogs.texts().isEmpty())
        out << "start-up reported: " << dialogs.texts().join(QStringLiteral(" | ")) << '\n';
    ScreenSetup::showSampleRace(form, out);
    form.ZoldLampa1->setActive(true);
    form.Szirena2->setActive(true);
    form.PirosLampa2->setActive(true);
    for (const char *line : {"inputOk", "writeok", "inputOk", "writeok"})
        form.addMemoLine(QString::fromLatin1(line));
    form.show();

    const struct
    {
        int page;
        const char *file;
    } pages[] = {{0, "verseny.png"}, {1, "archivum.png"}, {2, "beallitasok.png"}};
    int failures = 0;
    for (const auto &p : pages) {
        form.Pages->setCurrentIndex(p.page);
        QApplication::processEvents();
        const QString file = folder + QLatin1Char('/') + QLatin1String(p.file);
        if (form.grab().save(file)) {
            out << "wrote " << file << '\n';
        } else {
            out << "cannot write " << file << '\n';
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
