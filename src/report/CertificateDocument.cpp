/*
 * Prints one certificate page per participant placed first to third, drawn from a results model.
 * The constructor picks the placed rows once, and paint() turns each of them into a page. Each
 * page has a double frame, a title, the race name, and the person's name, place, section title and
 * best time, with the race date near the bottom. An empty selection produces one page carrying the
 * no-results text instead.
 */
#include "CertificateDocument.h"

#include "ReportTexts.h"
#include "ResultsModel.h"

#include <QFontMetricsF>
#include <QMarginsF>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>

namespace {

using Column = ResultsModel::Column;

// Bounds the places that get a certificate and sizes PlaceColors, which is indexed by place minus
// one.
constexpr int LastPlace = 3;
const QColor FrameColor(40, 60, 110);
// First, second and third place in gold, silver and bronze tones dark enough for a grey printer.
const QColor PlaceColors[LastPlace] = {QColor(150, 110, 0), QColor(90, 100, 110), QColor(130, 75, 30)};

// Draws `lines` centred, the first line's top at `top`; returns the height used.
qreal drawCentred(QPainter &painter, const QFont &font, const QPagedPaintDevice &device, const QStringList &lines,
                  qreal width, qreal top)
{
    // The metrics are taken against the device so that advances match its resolution.
    const QFontMetricsF metrics(font, &device);
    painter.setFont(font);
    qreal y = top;
    for (const QString &line : lines) {
        // The left edge is half the free width, e.g. a 400-unit line on a 1000-unit page starts at
        // 300; the baseline is the line's top plus the ascent.
        painter.drawText(QPointF((width - metrics.horizontalAdvance(line)) / 2, y + metrics.ascent()), line);
        y += metrics.lineSpacing();
    }
    return y - top;
}

} // namespace

CertificateDocument::CertificateDocument(const ResultsModel &model)
    : m_model(model)
{
    for (int r = 0; r < model.rowCount(); ++r) {
        // A place text that is not a number converts to 0, so its row gets no certificate.
        const int place = model.text(r, Column::Place).toInt();
        if (place >= 1 && place <= LastPlace)
            m_rows.append(r);
    }
}

QPageLayout CertificateDocument::pageLayout() const
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
}

QString CertificateDocument::title() const
{
    return ReportTexts::KindCertificates + QStringLiteral(" – ") + m_model.raceName();
}

void CertificateDocument::paint(QPainter &painter, QPagedPaintDevice &device) const
{
    namespace T = ReportTexts;
    const qreal width = device.width();
    const qreal height = device.height();
    const auto mm = [&device](qreal millimetres) { return ReportDocument::mm(device, millimetres); };
    const QString date = dateText(m_model.raceDate());
    painter.setRenderHint(QPainter::Antialiasing);

    // With nobody placed there is still one page, so the document is never empty.
    const int pages = m_rows.isEmpty() ? 1 : int(m_rows.size());
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            device.newPage();
        // The 1.2 mm outer pen is centred on a rectangle inset by half its width, so the whole
        // stroke stays on the page; the thin inner frame is inset 3 mm.
        painter.setPen(QPen(FrameColor, mm(1.2)));
        painter.drawRect(QRectF(mm(0.6), mm(0.6), width - mm(1.2), height - mm(1.2)));
        painter.setPen(QPen(FrameColor, mm(0.4)));
        painter.drawRect(QRectF(mm(3), mm(3), width - mm(6), height - mm(6)));
        // Text wraps within 15 mm of each side.
        const qreal textWidth = width - mm(30);
        const auto centred = [&](const QFont &font, const QString &text, int maxLines, qreal top) {
            return drawCentred(painter, font, device, wrapLines(text, font, device, textWidth, maxLines), width, top);
        };

        painter.setPen(FrameColor);
        qreal y = mm(20);
        y += centred(font(44, true), T::CertificateTitle, 1, y) + mm(5);
        painter.setPen(Qt::black);
        y += centred(font(20), m_model.raceName(), 2, y) + mm(22);
        if (m_rows.isEmpty()) {
            centred(font(20), T::NoResults, 1, y);
            // The empty page skips the person lines and the date.
            continue;
        }
        const int row = m_rows.at(page);
        y += centred(font(40, true), m_model.text(row, Column::Name), 2, y) + mm(10);
        const int place = m_model.text(row, Column::Place).toInt();
        // The constructor keeps only places 1 to 3, so the index here is 0 to 2.
        painter.setPen(PlaceColors[place - 1]);
        y += centred(font(30, true), T::CertificatePlace.arg(place), 1, y) + mm(8);
        painter.setPen(Qt::black);
        // The list of both slides titles each slide's section: "Piros lejtő".
        y += centred(font(20), m_model.sections().at(m_model.sectionOf(row)).title, 1, y) + mm(3);
        centred(font(20), T::CertificateTime.arg(m_model.text(row, Column::BestTime)), 1, y);
        // The date sits at a fixed 24 mm above the bottom edge, whatever height the lines above
        // took.
        centred(font(14), date, 1, height - mm(24));
    }
}
