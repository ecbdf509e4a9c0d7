// Draws TVLogo.png, the 781 x 73 banner at the bottom of the scoreboard: the navy of the window,
// a red and a yellow slide running down from the left and the right, and the station's name in the
// middle. Not part of the build; to redraw the picture:
//   g++ -std=c++20 -fPIC make_tvlogo.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/make_tvlogo
//   QT_QPA_PLATFORM=offscreen /tmp/make_tvlogo TVLogo.png
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2)
        return 2;
    for (const char *file : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"})
        QFontDatabase::addApplicationFont(QString::fromLatin1(file));

    const int w = 781, h = 73;
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(0, 0, 150));
    sky.setColorAt(1, QColor(0, 0, 90));
    p.fillRect(image.rect(), sky);

    // A slide: a curved band falling towards the middle, with a lighter rim.
    const auto slide = [&](bool left, const QColor &colour, const QColor &rim) {
        QPainterPath path;
        const double x0 = left ? 0 : w, dir = left ? 1 : -1;
        path.moveTo(x0, 6);
        path.cubicTo(x0 + dir * 120, 6, x0 + dir * 150, 58, x0 + dir * 250, 60);
        path.lineTo(x0 + dir * 250, 72);
        path.cubicTo(x0 + dir * 140, 70, x0 + dir * 110, 22, x0, 22);
        path.closeSubpath();
        p.fillPath(path, colour);
        p.setPen(QPen(rim, 2));
        p.drawPath(path);
    };
    slide(true, QColor(220, 0, 0), QColor(255, 120, 120));
    slide(false, QColor(240, 210, 0), QColor(255, 245, 150));

    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(40);
    font.setBold(true);
    font.setItalic(true);
    p.setFont(font);
    const QRect text(0, 0, w, h);
    p.setPen(QColor(0, 0, 40));
    p.drawText(text.translated(2, 2), Qt::AlignCenter, QStringLiteral("LEJTRAVERSENY"));
    p.setPen(Qt::white);
    p.drawText(text, Qt::AlignCenter, QStringLiteral("LEJTRAVERSENY"));
    p.end();
    return image.save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
