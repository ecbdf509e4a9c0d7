// station_driver: the real station (main window and scoreboard) in a folder of the test's choosing,
// worked by commands on stdin instead of mouse clicks, reporting on stdout one line per answer or event.
//
//   participant <start number> <name>   -> "participant <id>"
//   settings <ip> <inpaddr> <outaddr>   -> "settings ok"
//   mode race|free                      -> "mode race|free"
//   choose <slide 1|2> <start number>   -> "chose <slide> <start number>" (the lookup box, not confirmed)
//   ok <slide 1|2>                      -> "ok <slide> <handshake>" (the OK button)
//   state                               -> "runner<n> ...", "scoreboard<n> ...", "ranking<n> ...", "runs ...",
//                                          "link ...", "held <runs not yet stored>", "notice <link warning>",
//                                          then "end"
//   web                                 -> "web <port> <pages>" (the web screens' port, 0 when not serving)
//   quit                                -> closes the main window as the operator would
// With --web after the folder the driver also starts the web screens, as the program entry does.
// Events: "ready" when the start-up sequence is over; "stored <slide> <time> <participant id>" when a run
// row has been posted; "held <count>" when the runs the database has not taken yet change; "banner <text>"
// when the race page's link warning changes (empty text: gone); "memo <line>" for each event memo line of
// the PLC link.

#include "AppPaths.h"
#include "DBControls.h"
#include "LaneCycle.h"
#include "LinkBanner.h"
#include "MainFrm.h"
#include "RegisterMirror.h"
#include "RunRecorder.h"
#include "TVFrm.h"
#include "WebScreens.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>
#include <unistd.h>

namespace {

void say(const QString &line)
{
    static QTextStream out(stdout);
    out << line << Qt::endl; // flushed: the test follows the output line by line
}

QString rows(DataSet *q, const QStringList &fields)
{
    QStringList out;
    for (int r = 0; r < q->recordCount(); ++r) {
        QStringList cells;
        for (const QString &f : fields)
            cells << q->textAt(r, q->fieldIndex(f));
        out << cells.join(QLatin1Char(' '));
    }
    return out.join(QLatin1Char('|'));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        QTextStream(stderr) << "usage: station_driver <folder> [--web]\n";
        return 2;
    }
    AppPaths::overrideForTests(QString::fromLocal8Bit(argv[1]));

    TMainForm form;
    TTVForm scoreboard;
    form.attachScoreboard(&scoreboard);
    if (argc > 2 && QByteArray(argv[2]) == "--web")
        form.startWebScreens();
    StationData *data = form.Data;

    QObject::connect(data->CsuszasT, &DataSet::afterPost, [data] {
        DataSet *runs = data->CsuszasT;
        say(QStringLiteral("stored %1 %2 %3")
                .arg(runs->text(QStringLiteral("Lejtra")), runs->text(QStringLiteral("Idő")), runs->text(QStringLiteral("CsuszoID"))));
    });
    QObject::connect(form.Cycle->recorder(), &RunRecorder::heldChanged, [&form] {
        say(QStringLiteral("held %1").arg(form.Cycle->recorder()->held().size()));
    });
    QObject::connect(&form, &TMainForm::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    QObject::connect(form.findChild<LinkBanner *>(), &LinkBanner::noticeChanged,
                     [](const QString &notice) { say(QStringLiteral("banner ") + notice); });
    QObject::connect(form.PlcLink, &PlcLink::memoLine, [](const QString &line) { say(QStringLiteral("memo ") + line); });

    auto handle = [&](const QString &line) {
        const QStringList w = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString cmd = w.value(0);
        const int slide = w.value(1).toInt();
        const bool red = slide == 1;
        if (cmd == QLatin1String("participant") && w.size() >= 3) {
            DataSet *p = data->CsuszokT;
            const bool ok = p->append() && p->setValue(QStringLiteral("Rajtszám"), w.at(1).toInt())
                && p->setValue(QStringLiteral("Név"), w.mid(2).join(QLatin1Char(' '))) && p->post();
            say(ok ? QStringLiteral("participant ") + p->text(QStringLiteral("CsuszoID")) : QStringLiteral("error ") + p->lastError());
        } else if (cmd == QLatin1String("settings") && w.size() == 4) {
            DataSet *s = data->SettingsT;
            const bool ok = (s->isEmpty() ? s->append() : s->edit()) && s->setValue(QStringLiteral("Ip"), w.at(1))
                && s->setValue(QStringLiteral("InpAddr"), w.at(2).toInt())
                && s->setValue(QStringLiteral("OutAddr"), w.at(3).toInt()) && s->post();
            say(ok ? QStringLiteral("settings ok") : QStringLiteral("error ") + s->lastError());
        } else if (cmd == QLatin1String("mode") && w.size() == 2) {
            (w.at(1) == QLatin1String("race") ? form.VersenyVanBtn : form.ToolButton7)->click();
            say(QStringLiteral("mode ") + w.at(1));
        } else if (cmd == QLatin1String("choose") && w.size() == 3 && (slide == 1 || slide == 2)) {
            DBLookupCombo *box = red ? form.Rajtszam1 : form.Rajtszam2;
            const int row = box->findText(w.at(2));
            if (row < 0) {
                say(QStringLiteral("error no start number ") + w.at(2));
                return;
            }
            Q_EMIT box->activated(row); // as a pick in the drop-down list does
            say(QStringLiteral("chose %1 %2").arg(slide).arg(box->currentText()));
        } else if (cmd == QLatin1String("ok") && (slide == 1 || slide == 2)) {
            (red ? form.OkBtn1 : form.SpeedButton2)->click();
            say(QStringLiteral("ok %1 %2").arg(slide).arg((red ? form.Answer1 : form.Answer2)->value()));
        } else if (cmd == QLatin1String("state")) {
            for (int n : {1, 2}) {
                const bool r = n == 1;
                DBText *time = r ? form.Ido1 : form.Ido2;
                DBText *name = r ? form.DBText1 : form.DBText2;
                DBLookupCombo *box = r ? form.Rajtszam1 : form.Rajtszam2;
                say(QStringLiteral("runner%1 %2;%3;%4;%5").arg(n).arg(box->currentText(), name->text(), time->text())
                        .arg((r ? form.Answer1 : form.Answer2)->value()));
                say(QStringLiteral("scoreboard%1 %2;%3;%4").arg(n).arg(
                    (r ? scoreboard.PirosRajtszam : scoreboard.SargaRajtszam)->text(),
                    (r ? scoreboard.PirosIdo : scoreboard.SargaIdo)->text(),
                    (r ? scoreboard.PirosHibaPanel : scoreboard.SargaHibaPanel)->text()));
                say(QStringLiteral("ranking%1 %2").arg(n).arg(rows(r ? static_cast<DataSet *>(data->Rangsor1T) : data->Rangsor2T,
                                                                  {QStringLiteral("Rajtszám"), QStringLiteral("Név"), QStringLiteral("idő")})));
            }
            say(QStringLiteral("runs ") + rows(data->CsuszasT, {QStringLiteral("Lejtra"), QStringLiteral("Idő"), QStringLiteral("Rajtszám")}));
            say(QStringLiteral("link %1").arg(form.PortOpen->Active() ? 1 : 0));
            say(QStringLiteral("held %1").arg(form.Cycle->recorder()->held().size()));
            say(QStringLiteral("notice ") + form.findChild<LinkBanner *>()->notice());
            say(QStringLiteral("end"));
        } else if (cmd == QLatin1String("web")) {
            say(QStringLiteral("web %1 %2").arg(form.Web && form.Web->isRunning() ? form.Web->port() : 0)
                    .arg(form.Web ? form.Web->pageCount() : 0));
        } else if (cmd == QLatin1String("quit")) {
            form.close();
        } else if (!cmd.isEmpty()) {
            say(QStringLiteral("error bad command: ") + line.trimmed());
        }
    };

    QSocketNotifier stdinNotifier(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray input;
    QObject::connect(&stdinNotifier, &QSocketNotifier::activated, [&] {
        char chunk[512];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n <= 0) {
            stdinNotifier.setEnabled(false);
            return;
        }
        input.append(chunk, n);
        qsizetype eol;
        while ((eol = input.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(input.left(eol));
            input.remove(0, eol + 1);
            handle(line);
        }
    });
    // Commands wait until the start-up sequence (on the first showing) is over.
    stdinNotifier.setEnabled(false);
    QTimer startup;
    QObject::connect(&startup, &QTimer::timeout, [&] {
        if (!form.startupDone())
            return;
        startup.stop();
        stdinNotifier.setEnabled(true);
        say(QStringLiteral("ready"));
    });
    startup.start(10);
    form.show();
    return app.exec();
}
