#pragma once

#include <QImage>
#include <QObject>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>

// The lamp module: TAbra holds what every figure control shares (state, blink timer, origin,
// rotation, right-button event); TLed is the lamp that paints itself. The station's slide lamps,
// siren lamps and link lamps are TLed circles that only ever switch Active at run time.
namespace Abrak {
Q_NAMESPACE

enum class TShapeType {
    tst_Rectangle,
    tst_Circle,
    tst_RoundRectangle,
    tst_Triangle,
    tst_LineLeft,
    tst_LineRight,
    tst_Polygon,
    tst_Cso,
    tst_Pie
};
Q_ENUM_NS(TShapeType)

// Registers the module's pictures; safe to call more than once.
void initResources();

// The 14 x 14 error mark shared by all lamps; a null image when the picture could not be loaded.
const QImage &errorFlagImage();

} // namespace Abrak

using Abrak::TShapeType;

// The base figure control: a plain widget that paints nothing itself. It keeps the common state,
// the blink timer (first tick after one period, then every period), the origin rectangle the figure
// is drawn at, the rotation (which grows the control to a square that fits any rotation of the
// origin) and never lets the control shrink below 2 x 2.
class TAbra : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active WRITE setActive)
    Q_PROPERTY(qint32 AbraColor READ AbraColor WRITE setAbraColor)
    Q_PROPERTY(QString Szam READ Szam WRITE setSzam)
    Q_PROPERTY(int Blinking READ Blinking WRITE setBlinking)
    Q_PROPERTY(bool ErrorFlag READ ErrorFlag WRITE setErrorFlag)
    Q_PROPERTY(int Rotation READ Rotation WRITE setRotation)
    Q_PROPERTY(int MinColor READ MinColor WRITE setMinColor)
    Q_PROPERTY(int MaxColor READ MaxColor WRITE setMaxColor)
    Q_PROPERTY(int Min READ Min WRITE setMin)
    Q_PROPERTY(int Max READ Max WRITE setMax)
    Q_PROPERTY(qint32 FrameColor READ FrameColor WRITE setFrameColor)
    Q_PROPERTY(bool NoFrame READ NoFrame WRITE setNoFrame)
    Q_PROPERTY(int FrameWidth READ FrameWidth WRITE setFrameWidth)
    Q_PROPERTY(qint32 Color READ Color WRITE setColor)

public:
    explicit TAbra(QWidget *parent = nullptr);
    ~TAbra() override;

    bool Active() const { return m_active; }
    void setActive(bool value);
    qint32 AbraColor() const { return m_abraColor; }
    void setAbraColor(qint32 value);
    QString Szam() const { return m_szam; }
    void setSzam(const QString &value);
    int Blinking() const { return m_blinking; }
    void setBlinking(int value);
    bool ErrorFlag() const { return m_errorFlag; }
    void setErrorFlag(bool value);
    int Rotation() const { return m_rotation; }
    virtual void setRotation(int value);
    int MinColor() const { return m_minColor; }
    void setMinColor(int value);
    int MaxColor() const { return m_maxColor; }
    void setMaxColor(int value);
    int Min() const { return m_min; }
    void setMin(int value);
    int Max() const { return m_max; }
    void setMax(int value);
    qint32 FrameColor() const { return m_frameColor; }
    void setFrameColor(qint32 value);
    bool NoFrame() const { return m_noFrame; }
    void setNoFrame(bool value);
    int FrameWidth() const { return m_frameWidth; }
    void setFrameWidth(int value);
    // The control's own colour: it fills the figure's rectangle behind an opaque lamp.
    qint32 Color() const { return m_color; }
    void setColor(qint32 value);

    bool BlinkState() const { return m_blinkState; }
    bool IsTimerRunning() const { return m_blinkTimer.isActive(); }
    int TimerInterval() const { return m_timerInterval; }

    // Moves and sizes the control; width and height never go below 2.
    void SetBounds(int left, int top, int width, int height);

    // The reference bounds the figure is drawn at, centred in the control.
    void Origin(int left, int top, int width, int height);
    void SetOrigin();
    void NewOrigin();
    void RestoreOrigin(int scrollX, int scrollY);
    bool OriginOk() const { return m_originOk; }
    QRect OriginRect() const { return QRect(m_originLeft, m_originTop, m_originWidth, m_originHeight); }

    // The figure rectangle in coordinates centred on the control (origin taken now if not yet).
    QRect FigureRect();

    // Test and benchmark hooks: whether the cached image is valid, and how often a repaint was asked for.
    bool BitmapsOk() const { return m_bitmapsOk; }
    int repaintRequestCount() const { return m_repaintRequests; }

Q_SIGNALS:
    void OnChange(TAbra *sender);
    void OnRButtonUp(TAbra *sender, int x, int y);

protected:
    virtual void StartTimer(int firstDelay, int period);
    virtual void StopTimer();
    virtual void InternalTimer();
    virtual void InternalResize();
    virtual void BeforeResize(int &left, int &top, int &width, int &height);

    // Raises OnChange, drops the cached image and repaints.
    void NotifyChange();
    void dropImage();
    void requestRepaint();
    void setBitmapsOk() { m_bitmapsOk = true; }
    void flipBlinkState() { m_blinkState = !m_blinkState; }
    const QTimer &blinkTimer() const { return m_blinkTimer; }

    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void onBlinkTimer();

    bool m_active = false;
    qint32 m_abraColor;
    QString m_szam;
    int m_blinking = 0;
    bool m_errorFlag = false;
    int m_rotation = 0;
    int m_minColor = 0;
    int m_maxColor = 0;
    int m_min = 0;
    int m_max = 0;
    qint32 m_frameColor = 0;
    bool m_noFrame = false;
    int m_frameWidth = 0;
    qint32 m_color;

    bool m_blinkState = false;
    QTimer m_blinkTimer;
    int m_timerInterval = 0;
    bool m_timerFirstMessage = false;

    int m_originLeft = 0;
    int m_originTop = 0;
    int m_originWidth = 0;
    int m_originHeight = 0;
    bool m_originOk = false;

    bool m_bitmapsOk = false;
    int m_repaintRequests = 0;
};

// The lamp: a shaded figure, dark, lit, lit in the error colour or blinking, with an optional
// centred text and error mark. The drawing is done once into a cached image and only copied on
// later paints; any change of what the image shows drops the cache.
class TLed : public TAbra
{
    Q_OBJECT
    Q_PROPERTY(qint32 Color_Light READ Color_Light WRITE setColor_Light)
    Q_PROPERTY(qint32 Error_Light READ Error_Light WRITE setError_Light)
    Q_PROPERTY(qint32 Error_FontColor READ Error_FontColor WRITE setError_FontColor)
    Q_PROPERTY(bool Error READ Error WRITE setError)
    Q_PROPERTY(Abrak::TShapeType Shape READ Shape WRITE setShape)
    Q_PROPERTY(bool Transparent READ Transparent WRITE setTransparent)
    Q_PROPERTY(int FontOrientation READ FontOrientation WRITE setFontOrientation)

public:
    explicit TLed(QWidget *parent = nullptr);

    qint32 Color_Light() const { return m_colorLight; }
    void setColor_Light(qint32 value);
    qint32 Error_Light() const { return m_errorLight; }
    void setError_Light(qint32 value);
    qint32 Error_FontColor() const { return m_errorFontColor; }
    void setError_FontColor(qint32 value);
    bool Error() const { return m_error; }
    void setError(bool value);
    TShapeType Shape() const { return m_shape; }
    void setShape(TShapeType value);
    bool Transparent() const { return m_transparent; }
    void setTransparent(bool value);
    // Rotation of the text in degrees (the font's orientation in the window designs).
    int FontOrientation() const { return m_fontOrientation; }
    void setFontOrientation(int value);

    // The colour the text is drawn in.
    QColor TextColor() const;

    // The lamp as the screen receives it: key-colour pixels are fully transparent. Builds the
    // image if it is not valid.
    QImage lampImage();

    // Test and benchmark hooks.
    int rebuildCount() const { return m_rebuildCount; }
    int paintCount() const { return m_paintCount; }

protected:
    void InternalTimer() override;
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuildImage();
    const QImage &blinkOverlay();
    QString fontFamily();

    qint32 m_colorLight;
    qint32 m_errorLight;
    qint32 m_errorFontColor;
    bool m_error = false;
    TShapeType m_shape = TShapeType::tst_Circle;
    bool m_transparent = false;
    int m_fontOrientation = 0;

    QImage m_background; // the drawn lamp on black, the key colour
    QImage m_keyed;      // the same with black left out
    QImage m_overlay;    // the blink-phase copy through the colour matrix, made on demand
    QString m_requestedFamily;
    QString m_resolvedFamily;
    int m_rebuildCount = 0;
    int m_paintCount = 0;
};
