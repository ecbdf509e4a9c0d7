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

void ScoreText::paintEvent(QPaintEvent *event)
{
    if (m_embolden == 0)
        return DBText::paintEvent(event);
    // The background is already filled (autoFillBackground); the text is drawn over a small square
    // of offsets, which widens every stroke by m_embolden pixels in both directions.
    QPainter p(this);
    p.save();
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    const QRect area = contentsRect();
    const QString shown = text();
    for (int dx = 0; dx <= m_embolden; ++dx) {
        for (int dy = 0; dy <= m_embolden; ++dy)
            p.drawText(area.translated(dx, dy), int(alignment()) | Qt::TextSingleLine, shown);
    }
    p.restore();
}
