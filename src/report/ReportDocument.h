#pragma once

#include <QByteArray>
#include <QDate>
#include <QFont>
#include <QPageLayout>
#include <QString>
#include <QStringList>

class QPagedPaintDevice;
class QPainter;

// A document the station puts on paper: pages painted on any paged device, the printer, the print
// preview or a PDF writer, by the same code, so what the preview shows is what is printed and saved.
// Texts are set in the station's face (Tahoma, which the program entry registers from Wine's fonts
// where the system lacks it); a PDF embeds it.
class ReportDocument
{
public:
    virtual ~ReportDocument() = default;

    // Paper, orientation and margins.
    virtual QPageLayout pageLayout() const = 0;
    // The title a PDF carries in its properties.
    virtual QString title() const = 0;

    // Sets the device's page layout, paints every page, and ends. False when the device cannot be
    // painted on (a printer that refuses the job, a file that cannot be opened).
    bool print(QPagedPaintDevice &device) const;
    // The whole document as a PDF file's bytes.
    QByteArray toPdf() const;

    // The station's face at a size in points, unhinted, so that text measures the same on every device.
    static QFont font(qreal points, bool bold = false);
    // A date as the lists and certificates print it ("2026. június 1."); empty for no date.
    static QString dateText(const QDate &date);
    // Millimetres in the device's pixels.
    static qreal mm(const QPagedPaintDevice &device, qreal millimetres);
    // `text` broken into lines no wider than `width` (at word boundaries, inside a word where one
    // word is wider), at most `maxLines`; the last line is elided when the rest does not fit.
    static QStringList wrapLines(const QString &text, const QFont &font, const QPagedPaintDevice &device, qreal width,
                                 int maxLines);

protected:
    // Paints every page on the active painter; the device stands on the first page.
    virtual void paint(QPainter &painter, QPagedPaintDevice &device) const = 0;
};
