// Renders the race page while another program holds the database's write lock: two runs the
// database has not taken yet in the notice below the tool bar, and beneath the page the journal
// file that keeps them beside the database, as a text editor would show it:
//
//   render_held_runs [folder]      (default: the source tree's docs/screens)
//
// Runs headless; the station's files go to a temporary folder.

#include "Clock.h"
#include "LaneCycle.h"
#include "MainFrm.h"
#include "RegisterMirror.h"
#include "RunRecorder.h"
#include "ScreenSetup.h"
#include "ScriptedDialogs.h"
#include "TVFrm.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// The slide takes a run through the cycle, as from the PLC: armed, zero seen, then the time.
void run(TMainForm &form, LaneCycle::Slide slide, int hundredths)
{
    const bool red = slide == LaneCycle::Slide::Red;
    const auto time = red ? RegisterMirror::Input::T1 : RegisterMirror::Input::T2;
    form.Cycle->arm(slide);
    form.Registers->setInputText(time, QStringLiteral("0"));
    form.Timer1Timer();
    form.Registers->setInputText(time, QString::number(hundredths));
    form.Timer1Timer();
}

} // namespace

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
    form.Timer1->stop(); // the picture drives the cycle itself
    ScreenSetup::showSampleRace(form, out);

    // Another program takes the write lock; the next two runs are held.
    Engine other;
    other.setConnectionString(form.Data->Connection->connectionString());
    QString error;
    if (!other.open(&error) || !other.execute(QStringLiteral("BEGIN EXCLUSIVE"), &error)) {
        out << "cannot lock the database: " << error << '\n';
        return 1;
    }
    form.VersenyVanBtn->click();
    Clock::setSourceForTests([] { return QDateTime(QDate(2026, 5, 16), QTime(14, 3, 7, 45)); });
    run(form, LaneCycle::Slide::Red, 1234);
    Clock::setSourceForTests([] { return QDateTime(QDate(2026, 5, 16), QTime(14, 3, 41, 310)); });
    run(form, LaneCycle::Slide::Yellow, 1581);
    if (form.Cycle->recorder()->held().size() != 2)
        out << "expected two held runs, got " << form.Cycle->recorder()->held().size() << '\n';
    form.show();
    form.Pages->setCurrentIndex(0);
    QApplication::processEvents();
    const QImage page = form.grab().toImage();

    // The journal as it is on the disk, under its path.
    QFile journal(form.Cycle->recorder()->journalFile());
    if (!journal.open(QIODevice::ReadOnly)) {
        out << "no journal at " << journal.fileName() << '\n';
        return 1;
    }
    const QStringList lines = QString::fromUtf8(journal.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(12);
    const QFontMetrics metrics(mono);
    const int lineHeight = metrics.height() + 2;
    const int margin = 8;
    const int caption = lineHeight + 6;
    const int height = caption + margin * 2 + lineHeight * int(lines.size());
    QImage picture(page.width(), page.height() + height, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.drawImage(0, 0, page);
    const int top = page.height();
    p.fillRect(0, top, picture.width(), caption, QColor(0x40, 0x40, 0x40));
    p.setPen(Qt::white);
    QFont bold = form.font();
    bold.setBold(true);
    p.setFont(bold);
    p.drawText(QRect(margin, top, picture.width() - margin, caption), Qt::AlignVCenter,
               QStringLiteral("A napló a lemezen: ") + QDir::toNativeSeparators(journal.fileName()));
    p.setFont(mono);
    p.setPen(Qt::black);
    int y = top + caption + margin + metrics.ascent();
    for (QString line : lines) {
        line.replace(QLatin1Char('\t'), QStringLiteral("  →  "));
        p.drawText(margin, y, metrics.elidedText(line, Qt::ElideRight, picture.width() - 2 * margin));
        y += lineHeight;
    }
    p.end();

    const QString file = folder + QStringLiteral("/verseny-tarolatlan-futamok.png");
    if (!picture.save(file)) {
        out << "cannot write " << file << '\n';
        return 1;
    }
    out << "wrote " << file << '\n';
    other.execute(QStringLiteral("COMMIT"), &error);
    return 0;
}
