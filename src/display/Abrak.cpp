#include "Abrak.h"

#include "AccessibleLamp.h"
#include "TColor.h"

#include <QFontDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <new>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initDisplayResource()
{
    Q_INIT_RESOURCE(display);
}

namespace Abrak {

void initResources()
{
    static const bool done = [] {
        initDisplayResource();
        return true;
    }();
    Q_UNUSED(done);
}

const QImage &errorFlagImage()
{
    // Loaded once for all lamps; a missing picture leaves the mark empty.
    static const QImage flag = [] {
        initResources();
        QImage image(QStringLiteral(":/display/images/ErrorFlag.png"));
        return image.isNull() ? image : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }();
    return flag;
}

} // namespace Abrak

namespace {

constexpr qint32 DarkLampColor = 16384; // RGB 0, 64, 0
constexpr qint32 DefaultErrorLight = 2631935; // RGB 255, 40, 40
constexpr QRgb KeyColor = 0xFF000000u; // opaque black: never reaches the screen

// Blink-phase recolouring: each pixel's red, green and blue turned through 60 degrees
// (c = cos 60, s = sin 60); rows are the input channels, columns the output channels.
constexpr double BlinkC = 0.5;
constexpr double BlinkS = 0.86602540378443864676;
constexpr double BlinkMatrix[3][3] = {
    {BlinkC, BlinkS, BlinkC},   // red in
    {-BlinkS, BlinkC, BlinkC},  // green in
    {BlinkC, -BlinkS, BlinkS},  // blue in
};

int clampChannel(double value)
{
    return std::clamp(int(std::lround(value)), 0, 255);
}

QColor opaque(qint32 colorValue)
{
    QColor color = TColor::toQColor(colorValue);
    color.setAlpha(255);
    return color;
}

// The figure's outline in coordinates centred on the control. r is the figure rectangle;
// its right edge is x + width, its bottom edge y + height.
QPainterPath shapePath(TShapeType shape, const QRectF &r, const QSize &control)
{
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    const qreal x = r.x();
    const qreal y = r.y();
    const qreal w = r.width();
    const qreal h = r.height();
    switch (shape) {
    case TShapeType::tst_Rectangle:
        path.addRect(r);
        break;
    case TShapeType::tst_Circle:
        path.addEllipse(r);
        break;
    case TShapeType::tst_RoundRectangle: {
        // Corner squares follow the control's size, not the figure's.
        const qreal d = ((control.width() + control.height()) / 4) / 2;
        // Angles run clockwise on screen, as the corners are walked: hence the negative sweeps.
        path.arcMoveTo(QRectF(x, y, d, d), -180);
        path.arcTo(QRectF(x, y, d, d), -180, -90);
        path.arcTo(QRectF(x + w - d, y, d, d), -270, -90);
        path.arcTo(QRectF(x + w - d, y + h - d, d, d), 0, -90);
        path.arcTo(QRectF(x, y + h - d, d, d), -90, -90);
        path.closeSubpath();
        break;
    }
    case TShapeType::tst_Triangle:
    case TShapeType::tst_Polygon: {
        const qreal apexX = x + int(w) / 2;
        path.moveTo(x, y + h);
        path.lineTo(x + w, y + h);
        path.lineTo(apexX, y);
        path.closeSubpath();
        break;
    }
    case TShapeType::tst_Pie: {
        // An ellipse twice the figure's height whose centre sits on the figure's bottom edge;
        // the control's edge cuts it off, so a dome shows.
        const QRectF ellipse(x, y, w, 2 * h);
        path.arcMoveTo(ellipse, 180);
        path.arcTo(ellipse, 180, -360);
        path.lineTo(x + w, y + h);
        path.closeSubpath();
        break;
    }
    case TShapeType::tst_LineLeft:
    case TShapeType::tst_LineRight:
    case TShapeType::tst_Cso:
        break;
    }
    return path;
}

// A gradient that runs from a centre point to the figure's outline, standing in for a
// path-gradient brush: a radial gradient on the unit circle, stretched onto the figure's bounds.
// Figures with corners get a larger circle so that their corners still reach the outline colour.
QBrush outlineGradient(const QPainterPath &path, TShapeType shape, const QPointF &centre,
                       const QGradientStops &stops)
{
    const QRectF bounds = path.boundingRect();
    const bool round = shape == TShapeType::tst_Circle || shape == TShapeType::tst_Pie;
    const qreal reach = round ? 1.0 : M_SQRT2;
    const qreal rx = std::max<qreal>(bounds.width() / 2 * reach, 0.5);
    const qreal ry = std::max<qreal>(bounds.height() / 2 * reach, 0.5);
    const QPointF mid = bounds.center();
    // A focal point outside the circle is pulled onto its edge by QRadialGradient itself.
    const QPointF focal((centre.x() - mid.x()) / rx, (centre.y() - mid.y()) / ry);
    QRadialGradient gradient(QPointF(0, 0), 1.0, focal);
    gradient.setStops(stops);
    QBrush brush(gradient);
    brush.setTransform(QTransform::fromTranslate(mid.x(), mid.y()).scale(rx, ry));
    return brush;
}

// Stops from `from` to `to` blended in linear light rather than in screen values, so the bright
// centre of a lit lamp spreads further before it turns into the lamp's colour.
QGradientStops gammaStops(const QColor &from, const QColor &to)
{
    constexpr double Gamma = 2.2;
    constexpr int Steps = 8;
    const auto linear = [](int channel) { return std::pow(channel / 255.0, Gamma); };
    const auto screen = [](double value) { return clampChannel(std::pow(value, 1.0 / Gamma) * 255.0); };
    QGradientStops stops;
    for (int i = 0; i <= Steps; ++i) {
        const double t = double(i) / Steps;
        const auto mix = [&](int a, int b) { return screen((1 - t) * linear(a) + t * linear(b)); };
        stops.append({t, QColor(mix(from.red(), to.red()), mix(from.green(), to.green()),
                                mix(from.blue(), to.blue()))});
    }
    return stops;
}

// The drawn image with its key colour left out: black pixels become fully transparent.
QImage keyed(const QImage &background)
{
    QImage out(background.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < background.height(); ++y) {
        const auto *src = reinterpret_cast<const QRgb *>(background.constScanLine(y));
        auto *dst = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < background.width(); ++x)
            dst[x] = (src[x] | KeyColor) == KeyColor ? 0 : (src[x] | KeyColor);
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TAbra

TAbra::TAbra(QWidget *parent)
    : QWidget(parent)
    , m_abraColor(TColor::clGray)
    , m_color(TColor::clBtnFace)
{
    setMinimumSize(2, 2);
    AccessibleLamp::install();
    m_blinkTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_blinkTimer, &QTimer::timeout, this, &TAbra::onBlinkTimer);
}

TAbra::~TAbra()
{
    StopTimer();
}

void TAbra::setActive(bool value)
{
    if (value == m_active)
        return;
    m_active = value;
    NotifyChange();
    AccessibleLamp::activeChanged(this);
}

void TAbra::setAbraColor(qint32 value)
{
    if (value == m_abraColor)
        return;
    m_abraColor = value;
    dropImage();
    requestRepaint();
}

void TAbra::setSzam(const QString &value)
{
    if (value == m_szam)
        return;
    m_szam = value;
    NotifyChange();
}

void TAbra::setBlinking(int value)
{
    if (value == m_blinking)
        return;
    const bool wasBlinkPhase = m_blinkState;
    if (IsTimerRunning()) {
        StopTimer();
        m_blinkState = false;
    }
    m_blinking = value;
    if (value != 0) {
        const int period = value == 1 ? 500 : value == 2 ? 1000 : 1500;
        StartTimer(period, period);
    } else {
        m_blinkState = false;
    }
    // The cached image of the blink phase is flat; leaving that phase must show the full lamp at once.
    if (wasBlinkPhase && !m_blinkState)
        dropImage();
    requestRepaint();
}

void TAbra::setErrorFlag(bool value)
{
    if (value == m_errorFlag)
        return;
    m_errorFlag = value;
    dropImage();
    requestRepaint();
}

void TAbra::setRotation(int value)
{
    if (value == m_rotation)
        return;
    m_rotation = value;
    SetOrigin();
    // A square whose side is the origin's diagonal holds the figure at any angle; it is centred
    // on the origin so the figure does not move.
    const int side = int(std::nearbyint(std::sqrt(double(m_originWidth) * m_originWidth
                                                  + double(m_originHeight) * m_originHeight)));
    SetBounds(m_originLeft - (side - m_originWidth) / 2, m_originTop - (side - m_originHeight) / 2,
              side, side);
    NotifyChange();
}

void TAbra::setMinColor(int value)
{
    m_minColor = value;
}

void TAbra::setMaxColor(int value)
{
    m_maxColor = value;
}

void TAbra::setMin(int value)
{
    m_min = value;
}

void TAbra::setMax(int value)
{
    m_max = value;
}

void TAbra::setFrameColor(qint32 value)
{
    if (value == m_frameColor)
        return;
    m_frameColor = value;
    dropImage();
    requestRepaint();
}

void TAbra::setNoFrame(bool value)
{
    if (value == m_noFrame)
        return;
    m_noFrame = value;
    dropImage();
    requestRepaint();
}

void TAbra::setFrameWidth(int value)
{
    if (value == m_frameWidth)
        return;
    m_frameWidth = value;
    dropImage();
    requestRepaint();
}

void TAbra::setColor(qint32 value)
{
    if (value == m_color)
        return;
    m_color = value;
    // The control colour is part of the cached image.
    dropImage();
    requestRepaint();
}

void TAbra::SetBounds(int left, int top, int width, int height)
{
    BeforeResize(left, top, width, height);
    setGeometry(left, top, std::max(width, 2), std::max(height, 2));
    InternalResize();
}

void TAbra::Origin(int left, int top, int width, int height)
{
    m_originLeft = left;
    m_originTop = top;
    m_originWidth = width;
    m_originHeight = height;
}

void TAbra::SetOrigin()
{
    if (m_originOk)
        return;
    const QRect bounds = geometry();
    Origin(bounds.x(), bounds.y(), bounds.width(), bounds.height());
    m_originOk = true;
    dropImage();
}

void TAbra::NewOrigin()
{
    m_originOk = false;
    SetOrigin();
}

void TAbra::RestoreOrigin(int scrollX, int scrollY)
{
    if (m_originOk)
        SetBounds(m_originLeft - scrollX, m_originTop - scrollY, m_originWidth, m_originHeight);
}

QRect TAbra::FigureRect()
{
    SetOrigin();
    return QRect(-(m_originWidth / 2), -(m_originHeight / 2), m_originWidth - 1, m_originHeight - 1);
}

void TAbra::StartTimer(int firstDelay, int period)
{
    if (IsTimerRunning())
        return;
    m_timerInterval = period;
    if (firstDelay != 0) {
        m_timerFirstMessage = true;
        m_blinkTimer.start(firstDelay);
    } else if (period != 0) {
        m_timerFirstMessage = false;
        m_blinkTimer.start(period);
    }
}

void TAbra::StopTimer()
{
    m_blinkTimer.stop();
}

void TAbra::onBlinkTimer()
{
    if (m_timerFirstMessage) {
        m_timerFirstMessage = false;
        m_blinkTimer.setInterval(m_timerInterval);
    }
    InternalTimer();
}

void TAbra::InternalTimer()
{
    // A negative Blinking keeps the timer running without ever flipping.
    if (m_blinking > 0) {
        flipBlinkState();
        requestRepaint();
    }
}

void TAbra::InternalResize()
{
    dropImage();
    requestRepaint();
}

void TAbra::BeforeResize(int &, int &, int &, int &)
{
}

void TAbra::NotifyChange()
{
    Q_EMIT OnChange(this);
    dropImage();
    requestRepaint();
}

void TAbra::dropImage()
{
    m_bitmapsOk = false;
}

void TAbra::requestRepaint()
{
    ++m_repaintRequests;
    update();
}

void TAbra::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::RightButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // The right button belongs to this event alone; coordinates travel as unsigned 16-bit values,
    // as in the window message they come from.
    const QPoint pos = event->position().toPoint();
    event->accept();
    Q_EMIT OnRButtonUp(this, int(quint16(pos.x())), int(quint16(pos.y())));
}

void TAbra::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Every way of resizing (a layout, resize(), SetBounds) must drop the image of the old size.
    InternalResize();
}

void TAbra::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The text's font and the system colours are drawn into the image.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange) {
        dropImage();
        requestRepaint();
    }
}

// ---------------------------------------------------------------------------------------------
// TLed

TLed::TLed(QWidget *parent)
    : TAbra(parent)
    , m_colorLight(TColor::clLime)
    , m_errorLight(DefaultErrorLight)
    , m_errorFontColor(TColor::clYellow)
{
    Abrak::initResources();
    setAbraColor(DarkLampColor);
    setColor(DarkLampColor);
}

void TLed::setColor_Light(qint32 value)
{
    if (value == m_colorLight)
        return;
    m_colorLight = value;
    NotifyChange();
}

void TLed::setError_Light(qint32 value)
{
    if (value == m_errorLight)
        return;
    m_errorLight = value;
    NotifyChange();
}

void TLed::setError_FontColor(qint32 value)
{
    if (value == m_errorFontColor)
        return;
    m_errorFontColor = value;
    NotifyChange();
}

void TLed::setError(bool value)
{
    if (value == m_error)
        return;
    m_error = value;
    NotifyChange();
}

void TLed::setShape(TShapeType value)
{
    if (value == m_shape)
        return;
    m_shape = value;
    NotifyChange();
}

void TLed::setTransparent(bool value)
{
    if (value == m_transparent)
        return;
    m_transparent = value;
    NotifyChange();
}

void TLed::setFontOrientation(int value)
{
    if (value == m_fontOrientation)
        return;
    m_fontOrientation = value;
    dropImage();
    requestRepaint();
}

void TLed::InternalTimer()
{
    // A lamp redraws its image in each phase and tells its listeners about every flip.
    if (Blinking() > 0) {
        flipBlinkState();
        NotifyChange();
    }
}

QColor TLed::TextColor() const
{
    if (m_error)
        return opaque(m_errorFontColor);
    // Half way between the dark and the lit colour, so the text reads on both.
    const QColor dark = opaque(AbraColor());
    const QColor light = opaque(m_colorLight);
    return QColor(dark.red() / 2 + light.red() / 2, dark.green() / 2 + light.green() / 2,
                  dark.blue() / 2 + light.blue() / 2);
}

QImage TLed::lampImage()
{
    if (!BitmapsOk())
        rebuildImage();
    return m_keyed;
}

QString TLed::fontFamily()
{
    // The font database lookup is remembered per family, as the image is redrawn on every blink.
    const QString requested = font().family();
    if (requested != m_requestedFamily || m_resolvedFamily.isEmpty()) {
        m_requestedFamily = requested;
        m_resolvedFamily = QFontDatabase::families().contains(requested, Qt::CaseInsensitive)
                               ? requested
                               : QStringLiteral("Arial");
    }
    return m_resolvedFamily;
}

void TLed::rebuildImage()
{
    ++m_rebuildCount;
    m_overlay = QImage();
    const int w = width();
    const int h = height();
    m_background = QImage(w, h, QImage::Format_RGB32);
    m_background.fill(Qt::black);

    const QRectF r = FigureRect();
    const QPainterPath path = shapePath(m_shape, r, size());

    QPainter p(&m_background);
    p.translate(w / 2, h / 2);
    if (!m_transparent)
        p.fillRect(r, opaque(Color()));

    p.rotate(Rotation());
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(0.95, 0.95);
    p.setPen(Qt::NoPen);

    // Shadow: darkest at the figure's lower right corner, fading out at the outline.
    p.setBrush(outlineGradient(path, m_shape, r.bottomRight(),
                               {{0.0, QColor(0, 0, 0, 255)}, {1.0, QColor(0, 0, 0, 0)}}));
    p.drawPath(path);

    const bool lit = (m_error || Active()) && !BlinkState();
    const QColor c = opaque(m_error ? m_errorLight : Active() ? m_colorLight : AbraColor());

    // Glow around the lamp, fading to nearly transparent at the outline.
    if (lit) {
        QColor faint = c;
        faint.setAlpha(50);
        p.setBrush(outlineGradient(path, m_shape, path.boundingRect().center(), {{0.0, c}, {1.0, faint}}));
        p.drawPath(path);
    }

    // The lamp itself at 76 %: near white in the middle when lit, flat otherwise.
    p.scale(0.8, 0.8);
    if (lit) {
        const QColor centre(std::min(c.red() + 200, 255), std::min(c.green() + 200, 255),
                            std::min(c.blue() + 200, 255));
        p.setBrush(outlineGradient(path, m_shape, path.boundingRect().center(), gammaStops(centre, c)));
    } else {
        p.setBrush(c);
    }
    p.drawPath(path);

    if (!Szam().isEmpty()) {
        p.resetTransform();
        p.translate(w / 2, h / 2);
        p.rotate(m_fontOrientation);
        QFont textFont(fontFamily());
        const qreal size = font().pointSizeF() > 0 ? font().pointSizeF() : font().pixelSize();
        textFont.setPixelSize(std::max(1, int(std::lround(size))));
        p.setFont(textFont);
        p.setPen(TextColor());
        p.drawText(r, Qt::AlignCenter, Szam());
    }
    p.end();

    m_keyed = keyed(m_background);
    setBitmapsOk();
}

const QImage &TLed::blinkOverlay()
{
    if (m_overlay.isNull()) {
        m_overlay = QImage(m_background.size(), QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < m_background.height(); ++y) {
            const auto *src = reinterpret_cast<const QRgb *>(m_background.constScanLine(y));
            auto *dst = reinterpret_cast<QRgb *>(m_overlay.scanLine(y));
            for (int x = 0; x < m_background.width(); ++x) {
                if ((src[x] | KeyColor) == KeyColor) {
                    dst[x] = 0;
                    continue;
                }
                const double in[3] = {double(qRed(src[x])), double(qGreen(src[x])), double(qBlue(src[x]))};
                int out[3];
                for (int col = 0; col < 3; ++col)
                    out[col] = clampChannel(in[0] * BlinkMatrix[0][col] + in[1] * BlinkMatrix[1][col]
                                            + in[2] * BlinkMatrix[2][col]);
                dst[x] = qRgb(out[0], out[1], out[2]);
            }
        }
    }
    return m_overlay;
}

void TLed::paintEvent(QPaintEvent *)
{
    ++m_paintCount;
    // A failed paint keeps whatever was drawn so far; it must not take the event loop down.
    try {
        if (!BitmapsOk())
            rebuildImage();
        QPainter p(this);
        p.drawImage(0, 0, m_keyed);
        if (BlinkState())
            p.drawImage(0, 0, blinkOverlay());
        if (ErrorFlag() && !Abrak::errorFlagImage().isNull())
            p.drawImage(1, 1, Abrak::errorFlagImage());
    } catch (const std::bad_alloc &) {
    }
}
