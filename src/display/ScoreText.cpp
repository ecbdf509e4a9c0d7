#include "ScoreText.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>

ScoreText::ScoreText(QWidget *parent)
    : DBText(parent)
{
    checkFace();
}

void ScoreText::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        checkFace();
    DBText::changeEvent(event);
}

void ScoreText::checkFace()
{
    m_embolden = 0;
    const QFont bold = font();
    if (!bold.bold())
        return;
    QFont regular = bold;
    regular.setBold(false);
    const QRawFont boldFace = QRawFont::fromFont(bold);
    const QRawFont regularFace = QRawFont::fromFont(regular);
    if (!boldFace.isValid() || !regularFace.isValid())
        return;
    const QList<quint32> b = boldFace.glyphIndexesForString(QStringLiteral("0"));
    const QList<quint32> r = regularFace.glyphIndexesForString(QStringLiteral("0"));
    if (b.isEmpty() || r.isEmpty() || boldFace.pathForGlyph(b.first()) != regularFace.pathForGlyph(r.first()))
        return;
    // What a font renderer adds when it makes a bold face up: about a 24th of the height.
    const int pixels = bold.pixelSize() > 0 ? bold.pixelSize() : QFontMetrics(bold).height();
    m_embolden = std::max(1, pixels / 24);
}

void ScoreText::paintEvent(QPaintEvent *)
{
    // An outline costs more than cached glyphs, so the drawn text is kept and used again until
    // what it shows changes.
    const qreal ratio = devicePixelRatioF();
    const QString key = text() + QLatin1Char('\n') + font().key() + QLatin1Char('\n')
                        + palette().color(QPalette::WindowText).name(QColor::HexArgb)
                        + QStringLiteral("\n%1x%2@%3/%4").arg(width()).arg(height()).arg(ratio).arg(int(alignment()));
    if (key != m_cacheKey) {
        m_cacheKey = key;
        m_cache = QPixmap((size() * ratio).expandedTo(QSize(1, 1)));
        m_cache.setDevicePixelRatio(ratio);
        m_cache.fill(Qt::transparent);
        // The text's outline, filled, and stroked when the face needs thickening: the stroke widens
        // every line by m_embolden pixels. The outline carries the slant of an italic that the face makes up.
        const QFontMetricsF metrics(font());
        const QRectF box = metrics.boundingRect(QRectF(contentsRect()), int(alignment()) | Qt::TextSingleLine, text());
        QPainterPath outline;
        outline.addText(QPointF(box.left(), box.top() + metrics.ascent()), font(), text());
        // Some faces (Wine's Tahoma among them) report an ascent lower than their digits reach: keep
        // the ink inside the element instead of cutting the tops of the numbers off.
        const qreal inkTop = outline.boundingRect().top() - m_embolden / 2.0;
        if (inkTop < contentsRect().top())
            outline.translate(0, contentsRect().top() - inkTop);
        QPainter p(&m_cache);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor ink = palette().color(QPalette::WindowText);
        if (m_embolden > 0)
            p.setPen(QPen(ink, m_embolden, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        else
            p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPath(outline);
    }
    // The background is already filled (autoFillBackground).
    QPainter p(this);
    p.drawPixmap(0, 0, m_cache);
}
