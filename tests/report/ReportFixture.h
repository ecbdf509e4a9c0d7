#pragma once

// What the results-list tests share: the race-data fixture (a real encrypted database in a
// temporary folder, rows entered as the station enters them), a small race with accents, a tie, a
// run of a minute and more and an empty slide, and the PDF tools of poppler-utils to read back what
// the station wrote.

#include "RaceFixture.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

// Runs a poppler tool on a PDF file and returns its standard output (empty, with a warning, when the
// tool cannot run).
inline QString popplerOutput(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning() << tool << arguments << process.errorString() << process.readAllStandardError();
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A PDF held in a temporary file for the tools.
class PdfFile
{
public:
    explicit PdfFile(const QByteArray &bytes)
    {
        QFile file(path());
        m_written = dir.isValid() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    explicit PdfFile(const QString &existing)
        : m_existing(existing)
        , m_written(QFile::exists(existing))
    {
    }

    bool isValid() const { return m_written; }
    QString path() const { return m_existing.isEmpty() ? dir.filePath(QStringLiteral("doc.pdf")) : m_existing; }

    // The text of every page, one entry per page: as pdftotext lays it out (columns kept apart by
    // spaces), or raw (the text in the order it was drawn, words as they were spaced).
    enum class Mode { Layout, Raw };
    QStringList pages(Mode mode = Mode::Layout) const
    {
        const QString option = mode == Mode::Layout ? QStringLiteral("-layout") : QStringLiteral("-raw");
        QStringList pages = popplerOutput(QStringLiteral("pdftotext"), {option, path(), QStringLiteral("-")}).split(QLatin1Char('\f'));
        if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
            pages.removeLast();
        return pages;
    }
    // The value of one line of pdfinfo ("Pages", "Page size", "Title").
    QString info(const QString &key) const
    {
        const QString out = popplerOutput(QStringLiteral("pdfinfo"), {path()});
        const QRegularExpression line(QStringLiteral("^") + QRegularExpression::escape(key) + QStringLiteral(":\\s*(.*)$"),
                                      QRegularExpression::MultilineOption);
        return line.match(out).captured(1).trimmed();
    }
    int pageCount() const { return info(QStringLiteral("Pages")).toInt(); }
    // pdffonts' table: one line per font.
    QStringList fonts() const
    {
        QStringList lines = popplerOutput(QStringLiteral("pdffonts"), {path()}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return lines.mid(2);
    }
    // Words with their boxes on every page (pdftotext -bbox), as (page, xMin, xMax, yMin, word).
    struct Word
    {
        int page;
        double xMin;
        double xMax;
        double yMin;
        QString text;
    };
    QList<Word> words() const
    {
        const QString html = popplerOutput(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path(), QStringLiteral("-")});
        QList<Word> words;
        int page = -1;
        static const QRegularExpression tag(
            QStringLiteral("<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"[\\d.]+\">([^<]*)</word>"));
        for (auto it = tag.globalMatch(html); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            if (m.captured(0) == QLatin1String("<page ")) {
                ++page;
                continue;
            }
            QString text = m.captured(4);
            text.replace(QStringLiteral("&amp;"), QStringLiteral("&")).replace(QStringLiteral("&lt;"), QStringLiteral("<"));
            text.replace(QStringLiteral("&gt;"), QStringLiteral(">")).replace(QStringLiteral("&quot;"), QStringLiteral("\""));
            words.append({page, m.captured(1).toDouble(), m.captured(3).toDouble(), m.captured(2).toDouble(), text});
        }
        return words;
    }

    QTemporaryDir dir;

private:
    QString m_existing;
    bool m_written = false;
};

// A small race: accented names, a tie on the red slide, a run of a minute and more, no run at all on
// the yellow slide. Returns false when it could not be stored.
struct SmallRace
{
    int eva = 0;   // 1 Kiss Éva: 12:340 and 13:000 on red
    int odon = 0;  // 2 Őrsi Ödön: 12:340 on red (a tie with Éva)
    int agnes = 0; // 3 Tűzoltó Ágnes: 1:01:230 on red
    int nobody = 0; // 4 Úszó Űrhajós: no run

    bool store(RaceDatabase &db)
    {
        eva = db.addParticipant(1, QStringLiteral("Kiss Éva"));
        odon = db.addParticipant(2, QStringLiteral("Őrsi Ödön"));
        agnes = db.addParticipant(3, QStringLiteral("Tűzoltó Ágnes"));
        nobody = db.addParticipant(4, QStringLiteral("Úszó Űrhajós"));
        return eva && odon && agnes && nobody && db.addRun(eva, 1234, Texts::SlideRed)
               && db.addRun(odon, 1234, Texts::SlideRed) && db.addRun(agnes, 6123, Texts::SlideRed)
               && db.addRun(eva, 1300, Texts::SlideRed) && db.data.Rangsor1T->requery() && db.data.Rangsor2T->requery();
    }
};

// The names of a ranking in its order, as its grid shows them.
inline QStringList rankingNames(const DataSet *ranking)
{
    QStringList names;
    for (int r = 0; r < ranking->recordCount(); ++r)
        names << ranking->textAt(r, ranking->fieldIndex(QStringLiteral("Név")));
    return names;
}
