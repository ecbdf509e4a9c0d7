/*
 * Puts a document on any paged device by one path: print gives the device the subclass's page
 * layout, begins a painter, lets the subclass's paint draw every page, and ends. toPdf runs that
 * same path into a PDF writer over a byte buffer in memory. The static helpers serve the
 * subclasses' painting: the station's font, a Hungarian date, millimetres in device pixels, and
 * text wrapped to a column.
 */
#include "ReportDocument.h"

#include "ReportTexts.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>

bool ReportDocument::print(QPagedPaintDevice &device) const
{
    // The layout goes to the device before the painter begins, so the first page is already laid
    // out on the document's paper and margins.
    device.setPageLayout(pageLayout());
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    paint(painter, device);
    return painter.end();
}

QByteArray ReportDocument::toPdf() const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly); // a buffer in memory always opens
    {
        QPdfWriter writer(&buffer);
        writer.setCreator(ReportTexts::DocumentCreator);
        writer.setTitle(title());
        if (!print(writer))
            return QByteArray();
    } // the writer finishes the file as it goes
    return bytes;
}

QFont ReportDocument::font(qreal points, bool bold)
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QString ReportDocument::dateText(const QDate &date)
{
    return date.isValid() ? QLocale(QLocale::Hungarian).toString(date, ReportTexts::DateFormat) : QString();
}

qreal ReportDocument::mm(const QPagedPaintDevice &device, qreal millimetres)
{
    // The vertical resolution serves both directions; at 1200 dpi, 10 mm is 10 × 1200 / 25.4 ≈
    // 472.4 pixels.
    return millimetres * device.logicalDpiY() / 25.4;
}

QStringList ReportDocument::wrapLines(const QString &text, const QFont &font, const QPagedPaintDevice &device, qreal width,
                                      int maxLines)
{
    const QFontMetricsF metrics(font, &device);
    if (metrics.horizontalAdvance(text) <= width || maxLines <= 1)
        return {metrics.elidedText(text, Qt::ElideRight, width)};
    QTextLayout layout(text, font, &device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    int restStart = -1; // where the last allowed line starts, when more text follows than fits
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // Once maxLines - 1 lines are taken, the next line only marks where the rest begins; all
        // of the rest goes into the last line and is elided below. With maxLines 3, two lines are
        // kept and the third holds everything after them.
        if (lines.size() == maxLines - 1) {
            restStart = line.textStart();
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    // restStart stays -1 when the text ran out within maxLines - 1 lines, and then nothing more is
    // added.
    if (restStart >= 0)
        lines << text.mid(restStart).trimmed();
    // Whatever the line breaker left, no line is wider than its column.
    for (QString &line : lines)
        line = metrics.elidedText(line, Qt::ElideRight, width);
    return lines;
}
