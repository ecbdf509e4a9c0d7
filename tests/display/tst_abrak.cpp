// The lamp widget: notifications, blinking, origin and rotation, bounds, and what reaches the screen.

#include "Abrak.h"
#include "TColor.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Drives the blink timer's tick by hand and exposes the timer as the control sees it.
class TestLed : public TLed
{
public:
    using TLed::TLed;
    using TLed::InternalTimer;
    // The blink timer's live interval, compared with TimerInterval to check the delay before the
    // first tick.
    int currentTimerInterval() const { return blinkTimer().interval(); }
};

// Counts timer ticks of the base control.
class TickCounter : public TAbra
{
public:
    using TAbra::StartTimer;
    using TAbra::StopTimer;
    using TAbra::TAbra;
    // Incremented by every tick, in place of the base control's tick handling.
    int ticks = 0;
    // The live interval; while the first delay is pending it is that delay, not TimerInterval.
    int currentTimerInterval() const { return blinkTimer().interval(); }

protected:
    // Replaces the tick so the timer can be tested without any blinking.
    void InternalTimer() override { ++ticks; }
};

// The host window's background, used to tell where the lamp lets the parent show through.
const QColor HostColor(255, 0, 255);

// A shown window of a colour no lamp uses, holding one lamp; grab() gives what the screen shows.
struct Host
{
    // Owns the window; the lamp is its child and goes with it.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    TestLed *lamp = nullptr;

    explicit Host(QSize lampSize = QSize(13, 25), QPoint at = QPoint(10, 10))
    {
        // Large enough for a 40 x 40 lamp placed at (10, 10).
        window->resize(120, 120);
        // Auto-fill paints the window in HostColor, so it appears in grabbed images.
        window->setAutoFillBackground(true);
        QPalette palette = window->palette();
        palette.setColor(QPalette::Window, HostColor);
        window->setPalette(palette);
        lamp = new TestLed(window.get());
        lamp->SetBounds(at.x(), at.y(), lampSize.width(), lampSize.height());
    }

    bool show()
    {
        window->show();
        // Grabs mean something only once the window is exposed; the result tells the test whether
        // it was.
        return QTest::qWaitForWindowExposed(window.get());
    }

    // The colour on screen at a point given in the lamp's own coordinates.
    QColor pixel(QPoint inLamp) const
    {
        // grab() renders the whole window, so the lamp's position turns lamp coordinates into
        // window ones.
        return window->grab().toImage().pixelColor(lamp->pos() + inLamp);
    }
};

// True when each channel differs by at most tolerance; gradients and rounding make exact matches
// unreliable.
bool near(const QColor &actual, const QColor &expected, int tolerance)
{
    return qAbs(actual.red() - expected.red()) <= tolerance && qAbs(actual.green() - expected.green()) <= tolerance
           && qAbs(actual.blue() - expected.blue()) <= tolerance;
}

QString describe(const QColor &c)
{
    return QStringLiteral("(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

// The colour the tests expect at the centre of an unlit lamp.
const QColor DarkLamp(0, 64, 0);

} // namespace

class TestAbrak : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void figureRectangle_data();
    void figureRectangle();
    void figureKeepsOriginSizeUntilNewOrigin();
    void setterNotifications_data();
    void setterNotifications();
    void errorOverActive_data();
    void errorOverActive();
    void stationLamps_data();
    void stationLamps();
    void shapes_data();
    void shapes();
    void keyColourNeverReachesScreen_data();
    void keyColourNeverReachesScreen();
    void errorMarkAtOneOne();
    void blinkPeriods_data();
    void blinkPeriods();
    void firstDelayThenPeriod();
    void blinkFlipsRaiseOnChange();
    void negativeBlinkingNeverFlips();
    void blinkPhaseShowsOverlay_data();
    void blinkPhaseShowsOverlay();
    void blinkingZeroInBlinkPhaseRestoresFullLook();
    void rotationMakesSquare_data();
    void rotationMakesSquare();
    void setBoundsMinimum_data();
    void setBoundsMinimum();
    void rightButtonRelease();
};

void TestAbrak::figureRectangle_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("figure");
    // A slide lamp is an upright ellipse around the drawing origin (6, 12).
    QTest::newRow("slide lamp 13x25") << QSize(13, 25) << QRect(-6, -12, 12, 24);
    // As for 13 x 25, the figure starts at minus half the size, rounded down, and is one pixel
    // smaller: 16 gives -8 and 15.
    QTest::newRow("link lamp 16x16") << QSize(16, 16) << QRect(-8, -8, 15, 15);
    QTest::newRow("smallest 2x2") << QSize(2, 2) << QRect(-1, -1, 1, 1);
}

void TestAbrak::figureRectangle()
{
    QFETCH(QSize, size);
    QFETCH(QRect, figure);
    TLed lamp;
    lamp.SetBounds(5, 7, size.width(), size.height());
    // The position passed to SetBounds does not move the figure, which is relative to the origin.
    QCOMPARE(lamp.FigureRect(), figure);
    QVERIFY(lamp.OriginOk());
    // The origin rectangle records the bounds as given.
    QCOMPARE(lamp.OriginRect(), QRect(QPoint(5, 7), size));
}

void TestAbrak::figureKeepsOriginSizeUntilNewOrigin()
{
    TLed lamp;
    lamp.SetBounds(0, 0, 13, 25);
    QCOMPARE(lamp.lampImage().size(), QSize(13, 25)); // the first drawing takes the origin
    lamp.SetBounds(0, 0, 40, 40);
    // Resizing drops the drawn image.
    QVERIFY(!lamp.BitmapsOk());
    QCOMPARE(lamp.lampImage().size(), QSize(40, 40));
    // The figure stays at the old 13 x 25 origin until NewOrigin; after it, 40 x 40 gives -20 and
    // 39.
    QCOMPARE(lamp.FigureRect(), QRect(-6, -12, 12, 24));
    lamp.NewOrigin();
    QCOMPARE(lamp.FigureRect(), QRect(-20, -20, 39, 39));
}

void TestAbrak::setterNotifications_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("newValue");
    QTest::addColumn<bool>("raisesOnChange");
    QTest::addColumn<bool>("repaints");
    QTest::addColumn<bool>("dropsImage");

    const auto row = [](const char *name, const QVariant &value, bool change, bool repaint, bool drop) {
        QTest::newRow(name) << QByteArray(name) << value << change << repaint << drop;
    };
    // What the lamp shows: notify, redraw, repaint.
    row("Active", true, true, true, true);
    row("Szam", QStringLiteral("7"), true, true, true);
    row("Error", true, true, true, true);
    row("Transparent", true, true, true, true);
    row("Shape", QVariant::fromValue(TShapeType::tst_Rectangle), true, true, true);
    row("Color_Light", TColor::clRed, true, true, true);
    row("Error_Light", TColor::clBlack, true, true, true);
    row("Error_FontColor", TColor::clAqua, true, true, true);
    row("Rotation", 30, true, true, true);
    // Looks without a notification.
    row("AbraColor", TColor::clGray, false, true, true);
    row("ErrorFlag", true, false, true, true);
    row("FrameColor", TColor::clRed, false, true, true);
    row("NoFrame", true, false, true, true);
    row("FrameWidth", 3, false, true, true);
    row("Color", TColor::clNavy, false, true, true);
    row("FontOrientation", 90, false, true, true);
    // Blinking repaints but keeps the image of the normal phase.
    row("Blinking", 2, false, true, false);
    // Stored only.
    row("Min", 1, false, false, false);
    row("Max", 100, false, false, false);
    row("MinColor", TColor::clRed, false, false, false);
    row("MaxColor", TColor::clLime, false, false, false);
}

void TestAbrak::setterNotifications()
{
    QFETCH(QByteArray, property);
    QFETCH(QVariant, newValue);
    QFETCH(bool, raisesOnChange);
    QFETCH(bool, repaints);
    QFETCH(bool, dropsImage);

    Host host;
    QVERIFY(host.show());
    TestLed &lamp = *host.lamp;
    // Waits for the first paint, then flushes pending events so no repaint from showing is still
    // queued.
    QTRY_VERIFY(lamp.paintCount() > 0);
    QCoreApplication::processEvents();
    QVERIFY(lamp.BitmapsOk());
    QSignalSpy changes(&lamp, &TAbra::OnChange);
    const int repaintsBefore = lamp.repaintRequestCount();
    const int paintsBefore = lamp.paintCount();
    const int rebuildsBefore = lamp.rebuildCount();

    // The value it already has: nothing at all happens.
    QVERIFY(lamp.setProperty(property.constData(), lamp.property(property.constData())));
    QCoreApplication::processEvents();
    QCOMPARE(changes.count(), 0);
    QCOMPARE(lamp.repaintRequestCount(), repaintsBefore);
    QVERIFY(lamp.BitmapsOk());
    QCOMPARE(lamp.paintCount(), paintsBefore);

    QVERIFY(lamp.setProperty(property.constData(), newValue));
    QCOMPARE(lamp.property(property.constData()), newValue);
    QCOMPARE(changes.count(), raisesOnChange ? 1 : 0);
    if (raisesOnChange)
        QCOMPARE(changes.first().first().value<TAbra *>(), &lamp);
    // The repaint request counts at once; the paint itself comes later through the event loop,
    // hence the wait below.
    QCOMPARE(lamp.repaintRequestCount() > repaintsBefore, repaints);
    QCOMPARE(lamp.BitmapsOk(), !dropsImage);
    if (repaints) {
        QTRY_VERIFY(lamp.paintCount() > paintsBefore);
        // The image is rebuilt during that paint exactly when the setter dropped it.
        QCOMPARE(lamp.rebuildCount() > rebuildsBefore, dropsImage);
    }
}

void TestAbrak::errorOverActive_data()
{
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("error");
    QTest::addColumn<QColor>("centre");
    QTest::addColumn<QColor>("text");

    // Lit colour lime and error colour blue: the centre is the lit colour lightened by 200.
    const QColor lime(200, 255, 200);
    const QColor blue(200, 200, 255);
    const QColor mixed(0, 32 + 127, 0); // half the dark colour plus half the lit colour
    const QColor yellow(255, 255, 0);
    // Without an error the text colour is the mix; with an error it is yellow, lit or not.
    QTest::newRow("dark") << false << false << DarkLamp << mixed;
    QTest::newRow("active") << true << false << lime << mixed;
    QTest::newRow("error") << false << true << blue << yellow;
    QTest::newRow("error over active") << true << true << blue << yellow;
}

void TestAbrak::errorOverActive()
{
    QFETCH(bool, active);
    QFETCH(bool, error);
    QFETCH(QColor, centre);
    QFETCH(QColor, text);

    Host host(QSize(40, 40));
    TestLed &lamp = *host.lamp;
    // Set before showing, so the first paint already has the final colours.
    lamp.setColor_Light(TColor::clLime);
    lamp.setError_Light(0xFF0000); // blue
    lamp.setActive(active);
    lamp.setError(error);
    QVERIFY(host.show());
    const QColor actual = host.pixel(QPoint(20, 20));
    // Tolerance 8 covers the gradient around the centre pixel.
    QVERIFY2(near(actual, centre, 8), qPrintable(describe(actual)));
    QCOMPARE(lamp.TextColor(), text);
}

void TestAbrak::stationLamps_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<qint32>("color");
    QTest::addColumn<qint32>("light");

    // Each row gives a lamp size, its control colour and its lit colour.
    QTest::newRow("Szirena1") << QSize(13, 25) << TColor::clNavy << TColor::clAqua;
    QTest::newRow("PirosLampa1") << QSize(13, 25) << TColor::clMaroon << qint32(10930928);
    QTest::newRow("ZoldLampa1") << QSize(13, 25) << TColor::clGreen << TColor::clLime;
    QTest::newRow("PortOpen") << QSize(16, 16) << TColor::clGreen << TColor::clLime;
}

void TestAbrak::stationLamps()
{
    QFETCH(QSize, size);
    QFETCH(qint32, color);
    QFETCH(qint32, light);

    Host host(size);
    TestLed &lamp = *host.lamp;
    lamp.setColor(color);
    lamp.setColor_Light(light);
    lamp.setError_Light(TColor::clBlack);
    QVERIFY(host.show());
    const QPoint centre(size.width() / 2, size.height() / 2);

    // Dark: a flat disc of the dark colour on a rectangle of the control colour.
    QCOMPARE(host.pixel(centre), DarkLamp);
    QCOMPARE(host.pixel(QPoint(0, 0)), TColor::toQColor(color));
    // Width - 2 is the last column inside the control colour; the last column itself shows the
    // parent.
    QCOMPARE(host.pixel(QPoint(size.width() - 2, 0)), TColor::toQColor(color));

    // Lit: the centre is near white whatever the lit colour (its pixel lies half a pixel off the
    // gradient's centre, so it is a little below the lightened colour itself).
    lamp.setActive(true);
    const QColor lit = host.pixel(centre);
    QVERIFY2(lit.red() >= 170 && lit.green() >= 170 && lit.blue() >= 170, qPrintable(describe(lit)));
    // Lighting the lamp leaves the control-colour corner unchanged.
    QCOMPARE(host.pixel(QPoint(0, 0)), TColor::toQColor(color));
}

void TestAbrak::shapes_data()
{
    QTest::addColumn<TShapeType>("shape");
    QTest::addColumn<bool>("centre");
    QTest::addColumn<bool>("upperLeft");
    QTest::addColumn<bool>("belowFigure");

    // Which of three points of a 40 x 40 dark lamp show the disc colour.
    using enum TShapeType;
    QTest::newRow("rectangle") << tst_Rectangle << true << true << false;
    QTest::newRow("circle") << tst_Circle << true << false << false;
    QTest::newRow("round rectangle") << tst_RoundRectangle << true << true << false;
    QTest::newRow("triangle") << tst_Triangle << true << false << false;
    QTest::newRow("polygon") << tst_Polygon << true << false << false;
    QTest::newRow("pie reaches below") << tst_Pie << true << false << true;
    QTest::newRow("line left draws nothing") << tst_LineLeft << false << false << false;
    QTest::newRow("line right draws nothing") << tst_LineRight << false << false << false;
    QTest::newRow("pipe draws nothing") << tst_Cso << false << false << false;
}

void TestAbrak::shapes()
{
    QFETCH(TShapeType, shape);
    QFETCH(bool, centre);
    QFETCH(bool, upperLeft);
    QFETCH(bool, belowFigure);

    Host host(QSize(40, 40));
    host.lamp->setColor(TColor::clNavy);
    host.lamp->setShape(shape);
    QVERIFY(host.show());
    const QImage screen = host.window->grab().toImage();
    // A point counts as disc colour when within 3 per channel of DarkLamp.
    const auto isDisc = [&](QPoint p) { return near(screen.pixelColor(host.lamp->pos() + p), DarkLamp, 3); };
    QCOMPARE(isDisc(QPoint(20, 20)), centre);
    QCOMPARE(isDisc(QPoint(8, 8)), upperLeft);
    // Of these shapes only the pie reaches (20, 36), below the figure's centre.
    QCOMPARE(isDisc(QPoint(20, 36)), belowFigure);
    if (!centre)
        QCOMPARE(screen.pixelColor(host.lamp->pos() + QPoint(20, 20)), TColor::toQColor(TColor::clNavy));
}

void TestAbrak::keyColourNeverReachesScreen_data()
{
    QTest::addColumn<bool>("transparent");
    QTest::addColumn<qint32>("color");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QColor>("expected");

    const QColor navy = TColor::toQColor(TColor::clNavy);
    QTest::newRow("transparent corner shows the parent") << true << TColor::clNavy << QPoint(0, 0) << HostColor;
    QTest::newRow("opaque corner shows the control colour") << false << TColor::clNavy << QPoint(0, 0) << navy;
    // The control colour fills the figure rectangle, one pixel short of the right and bottom edge.
    QTest::newRow("opaque last column shows the parent") << false << TColor::clNavy << QPoint(12, 3) << HostColor;
    // Row 24 is the last of a 25-pixel-high lamp, as column 12 above is the last of 13.
    QTest::newRow("opaque last row shows the parent") << false << TColor::clNavy << QPoint(3, 24) << HostColor;
    // A black control colour is not drawn: the parent shows, as at a transparent corner.
    QTest::newRow("black control colour is the key") << false << TColor::clBlack << QPoint(0, 0) << HostColor;
}

void TestAbrak::keyColourNeverReachesScreen()
{
    QFETCH(bool, transparent);
    QFETCH(qint32, color);
    QFETCH(QPoint, point);
    QFETCH(QColor, expected);

    Host host;
    host.lamp->setTransparent(transparent);
    host.lamp->setColor(color);
    QVERIFY(host.show());
    QCOMPARE(host.pixel(point), expected);
    // The lamp's own image agrees: fully transparent where the parent shows, fully opaque
    // elsewhere.
    QCOMPARE(host.lamp->lampImage().pixelColor(point).alpha(), expected == HostColor ? 0 : 255);
}

void TestAbrak::errorMarkAtOneOne()
{
    const QImage &flag = Abrak::errorFlagImage();
    QCOMPARE(flag.size(), QSize(14, 14));
    Host host(QSize(40, 40));
    host.lamp->setErrorFlag(true);
    QVERIFY(host.show());
    const QImage screen = host.window->grab().toImage();
    int opaquePixels = 0;
    for (int y = 0; y < flag.height(); ++y) {
        for (int x = 0; x < flag.width(); ++x) {
            // Partly transparent flag pixels blend with the lamp beneath, so only opaque ones are
            // compared.
            if (flag.pixelColor(x, y).alpha() < 255)
                continue;
            ++opaquePixels;
            // The flag is drawn with its corner at (1, 1) in the lamp.
            QCOMPARE(screen.pixelColor(host.lamp->pos() + QPoint(1 + x, 1 + y)), flag.pixelColor(x, y));
        }
    }
    // Keeps the comparison from passing on a flag with hardly any opaque pixels.
    QVERIFY(opaquePixels > 20);
}

void TestAbrak::blinkPeriods_data()
{
    QTest::addColumn<int>("blinking");
    QTest::addColumn<int>("period");

    // Each step of Blinking adds 500 ms up to 1500 ms; larger and negative values both use 1500
    // ms.
    QTest::newRow("1 -> 500 ms") << 1 << 500;
    QTest::newRow("2 -> 1000 ms") << 2 << 1000;
    QTest::newRow("3 -> 1500 ms") << 3 << 1500;
    QTest::newRow("9 -> 1500 ms") << 9 << 1500;
    QTest::newRow("negative runs the slow timer") << -1 << 1500;
}

void TestAbrak::blinkPeriods()
{
    QFETCH(int, blinking);
    QFETCH(int, period);

    TestLed lamp;
    lamp.setBlinking(blinking);
    QVERIFY(lamp.IsTimerRunning());
    QCOMPARE(lamp.TimerInterval(), period);
    QCOMPARE(lamp.currentTimerInterval(), period); // the first tick comes after one period too
    // Blinking starts in the normal phase.
    QVERIFY(!lamp.BlinkState());

    lamp.setBlinking(0);
    QVERIFY(!lamp.IsTimerRunning());
    QVERIFY(!lamp.BlinkState());
}

void TestAbrak::firstDelayThenPeriod()
{
    TickCounter control;
    // First tick after 1 ms, later ticks every 700 ms.
    control.StartTimer(1, 700);
    QCOMPARE(control.currentTimerInterval(), 1);
    control.StartTimer(5, 900); // a running timer is left alone
    QCOMPARE(control.TimerInterval(), 700);
    // After the first tick the timer switches to the period.
    QTRY_COMPARE(control.ticks, 1);
    QCOMPARE(control.currentTimerInterval(), 700);
    QVERIFY(control.IsTimerRunning());

    control.StopTimer();
    QVERIFY(!control.IsTimerRunning());
    control.StartTimer(0, 300); // no separate first delay
    QCOMPARE(control.currentTimerInterval(), 300);
}

void TestAbrak::blinkFlipsRaiseOnChange()
{
    TLed lamp;
    QSignalSpy changes(&lamp, &TAbra::OnChange);
    lamp.setBlinking(1);
    // setBlinking itself raises nothing; the real timer's first tick does, after 500 ms.
    QCOMPARE(changes.count(), 0);
    QTRY_COMPARE(changes.count(), 1);
    QVERIFY(lamp.BlinkState());
    QVERIFY(!lamp.BitmapsOk()); // every flip redraws the image
    // The second tick flips back to the normal phase.
    QTRY_COMPARE(changes.count(), 2);
    QVERIFY(!lamp.BlinkState());
    lamp.setBlinking(0);
    QVERIFY(!lamp.IsTimerRunning());
}

void TestAbrak::negativeBlinkingNeverFlips()
{
    TestLed lamp;
    QSignalSpy changes(&lamp, &TAbra::OnChange);
    lamp.setBlinking(-1);
    QVERIFY(lamp.IsTimerRunning());
    // Ticks are driven by hand; with a negative Blinking they change neither the phase nor raise
    // notifications.
    lamp.InternalTimer();
    lamp.InternalTimer();
    QVERIFY(!lamp.BlinkState());
    QCOMPARE(changes.count(), 0);
}

void TestAbrak::blinkPhaseShowsOverlay_data()
{
    QTest::addColumn<bool>("active");
    QTest::addColumn<QColor>("normal");
    QTest::addColumn<QColor>("blinkPhase");

    // The blink phase draws a flat disc and turns it through the colour matrix:
    // (r, g, b) -> (0.5r - 0.866g + 0.5b, 0.866r + 0.5g - 0.866b, 0.5r + 0.5g + 0.866b).
    QTest::newRow("dark lamp still alternates") << false << DarkLamp << QColor(0, 32, 32);
    QTest::newRow("lit lamp") << true << QColor(200, 255, 200) << QColor(0, 128, 128);
}

void TestAbrak::blinkPhaseShowsOverlay()
{
    QFETCH(bool, active);
    QFETCH(QColor, normal);
    QFETCH(QColor, blinkPhase);

    Host host(QSize(40, 40));
    TestLed &lamp = *host.lamp;
    lamp.setActive(active);
    QVERIFY(host.show());
    // Blinking starts after showing; the test then drives each phase with InternalTimer instead of
    // waiting for the timer.
    lamp.setBlinking(1);
    QSignalSpy changes(&lamp, &TAbra::OnChange);
    const QPoint centre(20, 20);
    QVERIFY(near(host.pixel(centre), normal, 8));

    lamp.InternalTimer();
    QCOMPARE(changes.count(), 1);
    const QColor overlay = host.pixel(centre);
    // The flat blink disc matches within 1, while the gradient of the normal phase needs 8.
    QVERIFY2(near(overlay, blinkPhase, 1), qPrintable(describe(overlay)));

    lamp.InternalTimer();
    QCOMPARE(changes.count(), 2);
    QVERIFY(near(host.pixel(centre), normal, 8));
}

void TestAbrak::blinkingZeroInBlinkPhaseRestoresFullLook()
{
    Host host(QSize(40, 40));
    TestLed &lamp = *host.lamp;
    lamp.setActive(true);
    QVERIFY(host.show());
    lamp.setBlinking(1);
    lamp.InternalTimer();
    QVERIFY(lamp.BlinkState());
    QVERIFY(near(host.pixel(QPoint(20, 20)), QColor(0, 128, 128), 1));
    // The blink-phase image is current before blinking is switched off.
    QVERIFY(lamp.BitmapsOk());

    lamp.setBlinking(0);
    QVERIFY(!lamp.IsTimerRunning());
    QVERIFY(!lamp.BlinkState());
    QVERIFY(!lamp.BitmapsOk()); // the flat image of the blink phase is not reused
    const QColor centre = host.pixel(QPoint(20, 20));
    QVERIFY2(near(centre, QColor(200, 255, 200), 8), qPrintable(describe(centre)));
}

void TestAbrak::rotationMakesSquare_data()
{
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<QRect>("square");

    // 13 x 25: side round(sqrt(13^2 + 25^2)) = 28, moved 7 left and 1 up to keep the centre.
    QTest::newRow("slide lamp 30") << QRect(20, 30, 13, 25) << 30 << QRect(13, 29, 28, 28);
    QTest::newRow("slide lamp -45") << QRect(20, 30, 13, 25) << -45 << QRect(13, 29, 28, 28);
    // For 16 x 16, round(sqrt(512)) = 23, and (23 - 16) / 2 = 3.5 truncated to 3 moves it 3 left
    // and 3 up, as 7.5 and 1.5 give 7 and 1 above.
    QTest::newRow("link lamp 90") << QRect(18, 91, 16, 16) << 90 << QRect(15, 88, 23, 23);
}

void TestAbrak::rotationMakesSquare()
{
    QFETCH(QRect, bounds);
    QFETCH(int, rotation);
    QFETCH(QRect, square);

    QWidget parent;
    parent.resize(200, 200);
    TLed lamp(&parent);
    lamp.SetBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
    const QRect figure = lamp.FigureRect();
    QSignalSpy changes(&lamp, &TAbra::OnChange);

    lamp.setRotation(rotation);
    QCOMPARE(lamp.geometry(), square);
    QCOMPARE(changes.count(), 1);
    // The figure keeps the unrotated origin.
    QCOMPARE(lamp.FigureRect(), figure);

    // Any later change, back to 0 included, computes the same square from the origin.
    lamp.setRotation(0);
    QCOMPARE(lamp.geometry(), square);
    QCOMPARE(changes.count(), 2);

    // With an offset, the bounds move by the negated offset: (5, -3) gives (-5, 3).
    lamp.RestoreOrigin(0, 0);
    QCOMPARE(lamp.geometry(), bounds);
    lamp.RestoreOrigin(5, -3);
    QCOMPARE(lamp.geometry(), bounds.translated(-5, 3));
}

void TestAbrak::setBoundsMinimum_data()
{
    QTest::addColumn<QSize>("requested");
    QTest::addColumn<QSize>("applied");

    // Each dimension is raised to at least 2; zero, 1 and negative requests all give 2.
    QTest::newRow("zero") << QSize(0, 0) << QSize(2, 2);
    QTest::newRow("width 1") << QSize(1, 30) << QSize(2, 30);
    QTest::newRow("negative height") << QSize(30, -5) << QSize(30, 2);
    QTest::newRow("exactly 2") << QSize(2, 2) << QSize(2, 2);
    QTest::newRow("slide lamp") << QSize(13, 25) << QSize(13, 25);
}

void TestAbrak::setBoundsMinimum()
{
    QFETCH(QSize, requested);
    QFETCH(QSize, applied);

    TLed lamp;
    lamp.SetBounds(4, 5, requested.width(), requested.height());
    QCOMPARE(lamp.geometry(), QRect(QPoint(4, 5), applied));
    // The drawn image takes the adjusted size.
    QCOMPARE(lamp.lampImage().size(), applied);

    // Other ways of resizing keep the same floor.
    TLed other;
    other.resize(requested);
    QCOMPARE(other.size(), applied);
}

void TestAbrak::rightButtonRelease()
{
    TLed lamp;
    lamp.SetBounds(0, 0, 13, 25);
    QSignalSpy released(&lamp, &TAbra::OnRButtonUp);
    QTest::mouseRelease(&lamp, Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(released.count(), 0);
    // Only a right-button release raises OnRButtonUp, carrying the lamp and the release point in
    // lamp coordinates.
    QTest::mouseRelease(&lamp, Qt::RightButton, {}, QPoint(3, 4));
    QCOMPARE(released.count(), 1);
    QCOMPARE(released.first().at(0).value<TAbra *>(), &lamp);
    QCOMPARE(released.first().at(1).toInt(), 3);
    QCOMPARE(released.first().at(2).toInt(), 4);
}

QTEST_MAIN(TestAbrak)
#include "tst_abrak.moc"
