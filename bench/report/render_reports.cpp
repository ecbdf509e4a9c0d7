// Draws a results list and a certificate of a small archived race to PDF and renders their first
// pages to PNG with pdftoppm, so that anyone can see them without a printer:
//
//   render_reports [folder]      (default: the source tree's docs/screens)
//
// Writes results-list.png and certificate.png. Runs headless; the race lives in a temporary folder.

#include "Archiver.h"
#include "CertificateDocument.h"
#include "ListDocument.h"
#include "RaceTime.h"
#include "ResultsBuilder.h"
#include "ResultsModel.h"
#include "SampleRace.h"
#include "StationData.h"
#include "StationFont.h"
#include "Texts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // True only if the file opened, every byte was written and the flush succeeded.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

// Page 1 of a PDF as <png>.png.
bool render(const QString &pdf, const QString &png)
{
    QProcess pdftoppm;
    // Renders at 72 dpi, page 1 only (-f 1 -l 1). -singlefile makes the output exactly png plus
    // ".png", with no page-number suffix.
    pdftoppm.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                                                QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, png});
    // A missing program, a run longer than 60 s, a crash or a non-zero exit all give false.
    return pdftoppm.waitForFinished(60000) && pdftoppm.exitStatus() == QProcess::NormalExit && pdftoppm.exitCode() == 0;
}

// A race of a spring afternoon: accents, a tie, a run of more than a minute, both slides.
bool fill(StationData &data)
{
    const QStringList names{QStringLiteral("Kiss Anna"),     QStringLiteral("Nagy Péter"),   QStringLiteral("Szőke Zsófia"),
                            QStringLiteral("Tóth Bence"),    QStringLiteral("Horváth Lili"), QStringLiteral("Őri Ödön"),
                            QStringLiteral("Kovács Emma"),   QStringLiteral("Molnár Dávid"), QStringLiteral("Farkas Luca"),
                            QStringLiteral("Balogh Ádám"),   QStringLiteral("Szentgyörgyvölgyi-Kelemen Hajnalka Boglárka"),
                            QStringLiteral("Űrhajós Márton")};
    for (int i = 0; i < names.size(); ++i) {
        DataSet *t = data.CsuszokT;
        if (!t->append() || !t->setValue(QStringLiteral("Rajtszám"), i + 1) || !t->setValue(QStringLiteral("Név"), names.at(i))
            || !t->post())
            return false;
    }
    const QDateTime start(QDate(2026, 4, 18), QTime(14, 0));
    // Indexed by participant, in hundredths. Participants 2 and 4 share 1187 for a tie, and 6123
    // is the run of more than a minute.
    const int times[] = {1234, 1187, 1302, 1187, 1455, 1266, 1399, 6123, 1321, 1250, 1288, 1510};
    // 24 runs, two per participant, because i and i + 12 give the same who.
    for (int i = 0; i < 24; ++i) {
        DataSet *t = data.CsuszasT;
        const int who = i % names.size();
        if (!t->append() || !t->setValue(QStringLiteral("Időpont"), start.addSecs(i * 95))
            || !t->setValue(QStringLiteral("Idő"), RaceTime::fromHundredths(times[who] + (i / names.size()) * 37 * (who % 3)))
            || !t->setValue(QStringLiteral("CsuszoID"), who + 1)
            || !t->setValue(QStringLiteral("Lejtra"), (i / names.size() + who) % 2 ? Texts::SlideYellow : Texts::SlideRed)
            || !t->post())
            return false;
    }
    return data.Rangsor1T->requery() && data.Rangsor2T->requery();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    // With no argument, the folder is SCREENS_DIR, fixed when the program is built.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(SCREENS_DIR);
    if (!StationFont::install())
        out << "Tahoma is not available\n";

    QTemporaryDir dir;
    // mkpath also creates missing parents and succeeds if the folder already exists.
    if (!dir.isValid() || !QDir().mkpath(folder)) {
        out << "cannot prepare the folders\n";
        return 1;
    }
    StationData data;
    QString error = SampleRace::openNewDatabase(&data, dir.path());
    // Each step runs only if every earlier one succeeded. The archiver is constructed either way.
    bool ok = error.isEmpty() && fill(data);
    Archiver archiver(&data, nullptr);
    ok = ok && archiver.archive(QStringLiteral("Tavaszi Lejtőkupa"), QString(), &error);
    ResultsBuilder builder;
    ok = ok && ResultsBuilder::archived(data, &builder, &error);
    if (!ok) {
        out << "the sample race could not be stored: " << error << '\n';
        return 1;
    }

    const auto both = builder.build(ResultsBuilder::Kind::Both);
    // Both documents are built from the same Both model before any file is written.
    const struct
    {
        QByteArray pdf;
        QString name;
    } pictures[] = {{ListDocument(*both).toPdf(), QStringLiteral("results-list")},
                    {CertificateDocument(*both).toPdf(), QStringLiteral("certificate")}};
    for (const auto &p : pictures) {
        // The PDF goes into the temporary folder and is removed with it. Only the PNG lands in the
        // target folder.
        const QString pdf = dir.filePath(p.name + QStringLiteral(".pdf"));
        const QString png = QDir(folder).filePath(p.name);
        if (!writeFile(pdf, p.pdf) || !render(pdf, png)) {
            out << "cannot render " << p.name << '\n';
            return 1;
        }
        // Prints the full path of each PNG written.
        out << png << ".png\n";
    }
    return 0;
}
