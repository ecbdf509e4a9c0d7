// What a lamp costs the 50 ms cycle: a paint that copies the cached image, a paint that has to
// rebuild it, and the station's eight lamps at one tick (unchanged, all repainted, all switched).
// Usage: bench_abrak   (prints microseconds; runs headless)

#include "Abrak.h"
#include "TColor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTextStream>

#include <functional>
#include <vector>

namespace {

constexpr double TickMicroseconds = 50'000.0;

// Mean microseconds per call of `work` over `rounds` calls, after a short warm-up.
double measure(int rounds, const std::function<void(int)> &work)
{
    for (int i = 0; i < 10; ++i)
        work(i);
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < rounds; ++i)
        work(i);
    return clock.nsecsElapsed() / 1000.0 / rounds;
}

// Lets the benchmark flip the blink phase without waiting for the timer.
class BenchLed : public TLed
{
public:
    using TLed::InternalTimer;
};

void station(TLed &lamp, qint32 color, qint32 light)
{
    lamp.setColor(color);
    lamp.setColor_Light(light);
    lamp.setError_Light(TColor::clBlack);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    out.setRealNumberPrecision(2);
    out.setRealNumberNotation(QTextStream::FixedNotation);

    // One slide lamp painted into an image the size of the control, as the screen would get it.
    BenchLed lamp;
    station(lamp, TColor::clGreen, TColor::clLime);
    lamp.SetBounds(0, 0, 13, 25);
    QImage target(lamp.size(), QImage::Format_ARGB32_Premultiplied);
    const auto paintOnce = [&] {
        QPainter p(&target);
        lamp.render(&p);
    };

    const double cachedPaint = measure(20000, [&](int) { paintOnce(); });
    const QImage cached = lamp.lampImage();
    const double copyOnly = measure(20000, [&](int) {
        QPainter p(&target);
        p.drawImage(0, 0, cached);
    });
    const int rebuildsBefore = lamp.rebuildCount();
    const double rebuildPaint = measure(2000, [&](int i) {
        lamp.setActive(i % 2 == 0);
        paintOnce();
    });
    const bool everyPaintRebuilt = lamp.rebuildCount() - rebuildsBefore == 2010;
    const double rebuildOnly = measure(2000, [&](int i) {
        lamp.setActive(i % 2 != 0);
        lamp.lampImage();
    });
    lamp.setActive(true);
    lamp.setBlinking(1);
    const double blinkPaint = measure(2000, [&](int) {
        lamp.InternalTimer();
        paintOnce();
    });
    lamp.setBlinking(0);

    // The station's eight lamps in a window, as the cycle drives them.
    QWidget window;
    window.resize(300, 100);
    std::vector<TLed *> lamps;
    const qint32 colors[3][2] = {{TColor::clNavy, TColor::clAqua},
                                 {TColor::clMaroon, 10930928},
                                 {TColor::clGreen, TColor::clLime}};
    for (int i = 0; i < 6; ++i) {
        auto *l = new TLed(&window);
        station(*l, colors[i % 3][0], colors[i % 3][1]);
        l->SetBounds(10 + i * 15, 10, 13, 25);
        lamps.push_back(l);
    }
    for (int i = 0; i < 2; ++i) {
        auto *l = new TLed(&window);
        station(*l, TColor::clGreen, TColor::clLime);
        l->SetBounds(18 + i * 66, 60, 16, 16);
        lamps.push_back(l);
    }
    window.show();
    QCoreApplication::processEvents();

    // A tick that sets every lamp to the state it already has: the setters return at once.
    const double tickUnchanged = measure(20000, [&](int) {
        for (TLed *l : lamps)
            l->setActive(l->Active());
    });
    // A tick at which the window is repainted (an expose): every lamp copies its cached image.
    const double tickRepaint = measure(2000, [&](int) { window.repaint(); });
    // A tick at which every lamp switches: every lamp rebuilds its image.
    const double tickSwitch = measure(1000, [&](int i) {
        for (TLed *l : lamps)
            l->setActive(i % 2 == 0);
        window.repaint();
    });

    out << "One 13 x 25 lamp, microseconds per paint:\n";
    out << "  cached repaint (copy of the image)        " << cachedPaint << '\n';
    out << "    of which the image copy itself          " << copyOnly << '\n';
    out << "  repaint with rebuild (state changed)      " << rebuildPaint
        << (everyPaintRebuilt ? "" : "   (warning: not every paint rebuilt)") << '\n';
    out << "  rebuild alone (drawing the image)         " << rebuildOnly << '\n';
    out << "  blink flip and repaint (rebuild, overlay) " << blinkPaint << '\n';
    out << "  rebuild / cached ratio                    " << rebuildPaint / cachedPaint << "x\n";
    out << "Eight station lamps per 50 ms tick, microseconds (share of the tick):\n";
    out << "  unchanged states                          " << tickUnchanged << "  ("
        << 100.0 * tickUnchanged / TickMicroseconds << " %)\n";
    out << "  window repainted, all from cache          " << tickRepaint << "  ("
        << 100.0 * tickRepaint / TickMicroseconds << " %)\n";
    out << "  all eight switched and repainted          " << tickSwitch << "  ("
        << 100.0 * tickSwitch / TickMicroseconds << " %)\n";
    return 0;
}
