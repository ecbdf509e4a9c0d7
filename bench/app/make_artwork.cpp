// Draws the main window's own pictures (32 x 32 tool bar and page icons, the 20 x 20 check mark of
// the slide OK buttons) into src/app/icons. Run by hand when a picture changes; the PNG files are
// committed and compiled into the program as resources.
//
//   make_artwork <folder>     (default: the source tree's src/app/icons)

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

#include <cmath>
#include <functional>

namespace {

using Draw = std::function<void(QPainter &)>;

// Gives each drawing a transparent square canvas with antialiasing; the drawing functions work in
// pixel coordinates from 0 to `size`.
QImage paint(int size, const Draw &draw)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return image;
}

const QColor Outline(40, 40, 40);

// Head as an 11 px circle near the top, torso as a closed cubic arch from (3, 29) to (24, 29),
// both outlined in Outline.
void person(QPainter &p, QColor body)
{
    p.setPen(QPen(Outline, 1.2));
    p.setBrush(QColor(250, 210, 170));
    p.drawEllipse(QRectF(8, 3, 11, 11));
    p.setBrush(body);
    QPainterPath torso;
    torso.moveTo(3, 29);
    torso.cubicTo(3, 17, 24, 17, 24, 29);
    torso.closeSubpath();
    p.drawPath(torso);
}

// The person plus a green plus sign 14 px across, spanning x 17 to 31 and y 14 to 28, over the
// torso's right edge.
void participant(QPainter &p)
{
    person(p, QColor(40, 110, 200));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 150, 30));
    p.drawRect(QRectF(22, 14, 4, 14));
    p.drawRect(QRectF(17, 19, 14, 4));
}

void editRecord(QPainter &p)
{
    // A sheet with a pencil across it.
    p.setPen(QPen(Outline, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4, 3, 19, 25));
    p.setPen(QPen(QColor(150, 150, 150), 1.5));
    // Four text lines at y 9, 13, 17 and 21.
    for (int y = 9; y <= 21; y += 4)
        p.drawLine(QPointF(8, y), QPointF(19, y));
    // save() and restore() keep the translation and rotation to the pencil, which is drawn around
    // (20, 18): body y -14 to 6, end cap -17 to -14, tip 6 to 12.
    p.save();
    p.translate(20, 18);
    p.rotate(45);
    p.setPen(QPen(Outline, 1));
    p.setBrush(QColor(240, 190, 40));
    p.drawRect(QRectF(-3, -14, 6, 20));
    p.setBrush(QColor(230, 120, 120));
    p.drawRect(QRectF(-3, -17, 6, 3));
    QPainterPath tip;
    tip.moveTo(-3, 6);
    tip.lineTo(3, 6);
    tip.lineTo(0, 12);
    tip.closeSubpath();
    p.setBrush(QColor(245, 225, 190));
    p.drawPath(tip);
    p.restore();
}

void deleteRecord(QPainter &p)
{
    // A wide dark stroke under a narrower bright one on the same lines leaves a 1.25 px dark rim
    // on each side, since (7 - 4.5) / 2 = 1.25.
    p.setPen(QPen(QColor(120, 0, 0), 7, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 8), QPointF(24, 24));
    p.drawLine(QPointF(24, 8), QPointF(8, 24));
    p.setPen(QPen(QColor(220, 30, 30), 4.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 8), QPointF(24, 24));
    p.drawLine(QPointF(24, 8), QPointF(8, 24));
}

void list(QPainter &p)
{
    p.setPen(QPen(Outline, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4, 2, 24, 28));
    // Five rows 5 px apart, at y 7 to 27, each a blue bullet and a grey line.
    for (int i = 0; i < 5; ++i) {
        const qreal y = 7 + i * 5;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 110, 200));
        p.drawEllipse(QRectF(7, y - 1.5, 3, 3));
        p.setPen(QPen(QColor(90, 90, 90), 1.5));
        p.drawLine(QPointF(12, y), QPointF(25, y));
    }
}

void archive(QPainter &p)
{
    // A filing box with a lid and a label.
    p.setPen(QPen(Outline, 1.2));
    p.setBrush(QColor(200, 150, 90));
    p.drawRect(QRectF(5, 12, 22, 17));
    // The lid is drawn after the body, so its bottom (y 6 to 13) covers the body's top edge at y
    // 12.
    p.setBrush(QColor(170, 120, 60));
    p.drawRect(QRectF(3, 6, 26, 7));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(11, 17, 10, 5));
}

void raceMode(QPainter &p)
{
    // A chequered flag on a pole.
    p.setPen(QPen(Outline, 2));
    p.drawLine(QPointF(6, 3), QPointF(6, 30));
    const int cell = 4;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 5; ++col) {
            // The colour follows the parity of row + col, so the cell at the pole's top (0, 0) is
            // black.
            const QColor c = (row + col) % 2 ? Qt::white : Qt::black;
            p.fillRect(QRectF(7 + col * cell, 4 + row * cell, cell, cell), c);
        }
    }
    // The border is drawn last so it lies over the cells' outer edges.
    p.setPen(QPen(Outline, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(7, 4, 5 * cell, 4 * cell));
}

void freeTrack(QPainter &p)
{
    // A slide running down to the right, with a green light: the track is open.
    QPainterPath slide;
    slide.moveTo(3, 8);
    slide.cubicTo(14, 8, 16, 26, 29, 26);
    p.setPen(QPen(QColor(40, 110, 200), 5, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(slide);
    p.setPen(QPen(Outline, 1));
    p.setBrush(QColor(30, 200, 30));
    p.drawEllipse(QRectF(20, 3, 9, 9));
}

void settings(QPainter &p)
{
    // A cog wheel.
    QPainterPath cog;
    const QPointF c(16, 16);
    const int teeth = 8;
    // 16 segments of 22.5 degrees alternate between radius 14 (even, a tooth) and 10.5 (odd, a
    // gap); each segment is a straight chord, and lineTo between segments makes the radial tooth
    // flanks.
    for (int i = 0; i < teeth * 2; ++i) {
        const double a0 = M_PI * 2 * i / (teeth * 2);
        const double a1 = M_PI * 2 * (i + 1) / (teeth * 2);
        const double r = i % 2 ? 10.5 : 14;
        const QPointF p0 = c + QPointF(std::cos(a0) * r, std::sin(a0) * r);
        const QPointF p1 = c + QPointF(std::cos(a1) * r, std::sin(a1) * r);
        if (i == 0)
            cog.moveTo(p0);
        else
            cog.lineTo(p0);
        cog.lineTo(p1);
    }
    cog.closeSubpath();
    QPainterPath hole;
    hole.addEllipse(c, 4.5, 4.5);
    p.setPen(QPen(Outline, 1));
    p.setBrush(QColor(140, 140, 150));
    // Subtracting the hole leaves the centre transparent rather than painted over.
    p.drawPath(cog.subtracted(hole));
}

void checkMark(QPainter &p)
{
    QPainterPath mark;
    mark.moveTo(3, 10.5);
    mark.lineTo(8, 15.5);
    mark.lineTo(17, 4.5);
    // The same two-stroke trick as deleteRecord: 4.5 under 2.5 leaves a 1 px dark rim.
    p.setPen(QPen(QColor(0, 90, 0), 4.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(mark);
    p.setPen(QPen(QColor(40, 190, 40), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(mark);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // Without an argument the folder comes from the build-time ARTWORK_DIR definition.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(ARTWORK_DIR);
    QTextStream out(stdout);
    if (!QDir().mkpath(folder)) {
        out << "cannot create " << folder << '\n';
        return 1;
    }
    // Each name becomes the PNG's file name; the check mark is 20 px, every other picture 32 px.
    const struct
    {
        const char *name;
        int size;
        Draw draw;
    } pictures[] = {
        {"participant", 32, participant}, {"edit", 32, editRecord}, {"delete", 32, deleteRecord},
        {"list", 32, list},               {"archive", 32, archive}, {"race", 32, raceMode},
        {"freetrack", 32, freeTrack},     {"settings", 32, settings}, {"check", 20, checkMark},
    };
    int failures = 0;
    for (const auto &picture : pictures) {
        const QString file = folder + QLatin1Char('/') + QLatin1String(picture.name) + QStringLiteral(".png");
        // A failed save is counted and the remaining pictures are still written; any failure makes
        // the exit code 1.
        if (paint(picture.size, picture.draw).save(file)) {
            out << "wrote " << file << '\n';
        } else {
            out << "cannot write " << file << '\n';
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
