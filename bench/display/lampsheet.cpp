// Renders every look of the lamp (dark, lit, error, blink phase, each shape, rotations and the
// station's eight lamps) into one PNG, magnified, so the drawing can be checked by eye.
// Usage: lampsheet [output.png]   (default: lamps.png)

#include "Abrak.h"
#include "TColor.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTextStream>

#include <functional>
#include <vector>

namespace {

// Zoom magnifies each grabbed cell; CellPadding is both the margin around the lamp inside its host
// and the gap between cells.
constexpr int Zoom = 4;
constexpr int CellPadding = 6;
constexpr int LabelHeight = 28;
constexpr int TitleHeight = 26;

// Lets the sheet put a lamp into its blink phase without waiting for the timer.
class SheetLed : public TLed
{
public:
    using TLed::TLed;
    // setBlinking(1) followed by one InternalTimer() call flips the lamp into its blink phase at
    // once.
    void enterBlinkPhase()
    {
        setBlinking(1);
        InternalTimer();
    }
};

// One lamp on the sheet: its caption, the lamp's size, the host's background as a TColor value,
// and the setup run on the lamp before the grab.
struct Cell
{
    QString label;
    QSize size;
    qint32 background;
    std::function<void(SheetLed &)> setup;
};

struct Row
{
    QString title;
    std::vector<Cell> cells;
};

// The lamp on a plain host of the given colour, grabbed at 1:1 and magnified without smoothing.
QImage renderCell(const Cell &cell)
{
    QWidget host;
    // The host is at least 30 x 30 plus padding; a 13 x 25 lamp gets a 42 x 42 host with the lamp
    // at (14, 8), grabbed and magnified to 168 x 168.
    const QSize hostSize(std::max(cell.size.width(), 30) + 2 * CellPadding,
                         std::max(cell.size.height(), 30) + 2 * CellPadding);
    host.setFixedSize(hostSize);
    // The host fills itself with the palette's Window colour, so transparent lamps show the cell's
    // background in the grab.
    host.setAutoFillBackground(true);
    QPalette palette = host.palette();
    palette.setColor(QPalette::Window, TColor::toQColor(cell.background));
    host.setPalette(palette);
    SheetLed lamp(&host);
    lamp.SetBounds((hostSize.width() - cell.size.width()) / 2, (hostSize.height() - cell.size.height()) / 2,
                   cell.size.width(), cell.size.height());
    cell.setup(lamp);
    const QImage image = host.grab().toImage();
    // FastTransformation magnifies without smoothing, so each screen pixel becomes a sharp 4 x 4
    // block.
    return image.scaled(image.size() * Zoom, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

std::vector<Row> sheetRows()
{
    using enum TShapeType;
    const QSize slideLamp(13, 25);
    const QSize linkLamp(16, 16);
    const QSize big(40, 40);
    const qint32 panel = TColor::clSilver;
    // The lit colour of the red lamps, reused in the station list below.
    const qint32 ledLight = 10930928;

    std::vector<Row> rows;
    rows.push_back({QStringLiteral("States (13 x 25, control colour clGreen, lit clLime)"),
                    {
                        {"dark", slideLamp, panel, [](SheetLed &l) { l.setColor(TColor::clGreen); }},
                        {"lit", slideLamp, panel, [](SheetLed &l) { l.setColor(TColor::clGreen); l.setActive(true); }},
                        {"error", slideLamp, panel, [](SheetLed &l) { l.setColor(TColor::clGreen); l.setError(true); }},
                        {"error+lit", slideLamp, panel,
                         [](SheetLed &l) { l.setColor(TColor::clGreen); l.setActive(true); l.setError(true); }},
                        {"blink dark", slideLamp, panel,
                         [](SheetLed &l) { l.setColor(TColor::clGreen); l.enterBlinkPhase(); }},
                        {"blink lit", slideLamp, panel,
                         [](SheetLed &l) { l.setColor(TColor::clGreen); l.setActive(true); l.enterBlinkPhase(); }},
                        {"mark", slideLamp, panel,
                         [](SheetLed &l) { l.setColor(TColor::clGreen); l.setErrorFlag(true); }},
                        {"transparent", slideLamp, panel,
                         [](SheetLed &l) { l.setTransparent(true); l.setActive(true); }},
                    }});
    rows.push_back({QStringLiteral("Text (40 x 40): dark, lit, error with Error_FontColor"),
                    {
                        {"\"12\" dark", big, panel, [](SheetLed &l) { l.setSzam("12"); }},
                        {"\"12\" lit", big, panel, [](SheetLed &l) { l.setSzam("12"); l.setActive(true); }},
                        {"\"12\" error", big, panel, [](SheetLed &l) { l.setSzam("12"); l.setError(true); }},
                        {"mark+error", big, panel, [](SheetLed &l) { l.setErrorFlag(true); l.setError(true); }},
                        {"text 90", big, panel,
                         [](SheetLed &l) { l.setSzam("12"); l.setFontOrientation(90); l.setActive(true); }},
                    }});
    const std::vector<std::pair<QString, TShapeType>> shapes = {
        {"Rectangle", tst_Rectangle}, {"Circle", tst_Circle}, {"RoundRect", tst_RoundRectangle},
        {"Triangle", tst_Triangle},   {"Polygon", tst_Polygon}, {"Pie", tst_Pie},
        {"LineLeft", tst_LineLeft},   {"LineRight", tst_LineRight}, {"Cso", tst_Cso},
    };
    // Two rows over the same shapes: lit navy lamps at 40 x 40, then dark transparent ones at 40 x
    // 20.
    for (const bool lit : {true, false}) {
        Row row{lit ? QStringLiteral("Shapes, lit (40 x 40, control colour clNavy)")
                    : QStringLiteral("Shapes, dark (40 x 20, transparent)"),
                {}};
        for (const auto &[name, shape] : shapes) {
            // Copied into a plain variable so each lambda captures its own shape by value.
            const TShapeType s = shape;
            if (lit)
                row.cells.push_back({name, big, panel, [s](SheetLed &l) {
                                         l.setColor(TColor::clNavy);
                                         l.setShape(s);
                                         l.setActive(true);
                                     }});
            else
                row.cells.push_back({name, QSize(40, 20), panel, [s](SheetLed &l) {
                                         l.setTransparent(true);
                                         l.setShape(s);
                                     }});
        }
        rows.push_back(row);
    }
    rows.push_back({QStringLiteral("Rotation (origin 13 x 25 grows to 28 x 28)"),
                    {
                        {"rect 0", slideLamp, panel, [](SheetLed &l) { l.setShape(tst_Rectangle); l.setActive(true); }},
                        {"rect 30", slideLamp, panel,
                         [](SheetLed &l) { l.setShape(tst_Rectangle); l.setActive(true); l.setRotation(30); }},
                        {"rect 90", slideLamp, panel,
                         [](SheetLed &l) { l.setShape(tst_Rectangle); l.setActive(true); l.setRotation(90); }},
                        {"tri 45", slideLamp, panel,
                         [](SheetLed &l) { l.setShape(tst_Triangle); l.setActive(true); l.setRotation(45); }},
                        {"pie 180", slideLamp, panel,
                         [](SheetLed &l) { l.setShape(tst_Pie); l.setActive(true); l.setRotation(180); }},
                    }});

    // The station's lamps: siren, red and green lamp on each slide's name strip, then the link lamps.
    struct StationLamp
    {
        QString name;
        qint32 color;
        qint32 light;
        qint32 strip;
        QSize size;
    };
    // `strip` is the host colour for each lamp: the red or yellow name strip of its slide, or the
    // button face for the link lamps.
    const std::vector<StationLamp> station = {
        {"Szirena1", TColor::clNavy, TColor::clAqua, TColor::clRed, slideLamp},
        {"PirosLampa1", TColor::clMaroon, ledLight, TColor::clRed, slideLamp},
        {"ZoldLampa1", TColor::clGreen, TColor::clLime, TColor::clRed, slideLamp},
        {"Szirena2", TColor::clNavy, TColor::clAqua, TColor::clYellow, slideLamp},
        {"PirosLampa2", TColor::clMaroon, ledLight, TColor::clYellow, slideLamp},
        {"ZoldLampa2", TColor::clGreen, TColor::clLime, TColor::clYellow, slideLamp},
        {"PortOpen", TColor::clGreen, TColor::clLime, TColor::clBtnFace, linkLamp},
        {"PlcOk", TColor::clGreen, TColor::clLime, TColor::clBtnFace, linkLamp},
    };
    for (const bool lit : {false, true}) {
        Row row{lit ? QStringLiteral("Station lamps, lit") : QStringLiteral("Station lamps, dark"), {}};
        for (const StationLamp &s : station) {
            // Captured by value because the lambdas run later in renderCell, after `station` is
            // gone.
            row.cells.push_back({s.name, s.size, s.strip, [s, lit](SheetLed &l) {
                                     l.setColor(s.color);
                                     l.setColor_Light(s.light);
                                     l.setError_Light(TColor::clBlack);
                                     l.setError_FontColor(TColor::clYellow);
                                     l.setActive(lit);
                                 }});
        }
        rows.push_back(row);
    }
    return rows;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString output = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("lamps.png");

    // Rows are rendered and measured first, then painted onto a sheet sized from those
    // measurements.
    struct RenderedRow
    {
        QString title;
        std::vector<std::pair<QString, QImage>> cells;
    };
    std::vector<RenderedRow> rendered;
    int sheetWidth = 0;
    int sheetHeight = 0;
    for (const Row &row : sheetRows()) {
        RenderedRow r{row.title, {}};
        int rowWidth = 0;
        int rowHeight = 0;
        for (const Cell &cell : row.cells) {
            QImage image = renderCell(cell);
            // Cells are at least 110 px wide for their labels; a 13 x 25 lamp's 168 px image is
            // wider and keeps its width.
            const int cellWidth = std::max(image.width(), 110);
            rowWidth += cellWidth + CellPadding;
            rowHeight = std::max(rowHeight, image.height());
            r.cells.emplace_back(cell.label, image);
        }
        // Each cell adds its width and a gap, plus one leading gap: eight 168 px cells give 8 *
        // 174 + 6 = 1398 px.
        sheetWidth = std::max(sheetWidth, rowWidth + CellPadding);
        // Each row takes a title band, its tallest image and a label band.
        sheetHeight += TitleHeight + rowHeight + LabelHeight;
        rendered.push_back(std::move(r));
    }

    // The extra CellPadding leaves a margin under the last row.
    QImage sheet(sheetWidth, sheetHeight + CellPadding, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    QFont font = p.font();
    font.setPixelSize(14);
    p.setFont(font);
    p.setPen(Qt::black);
    int y = 0;
    for (const RenderedRow &row : rendered) {
        // The title is set in bold, then the font goes back to normal weight for the labels.
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRect(CellPadding, y, sheetWidth, TitleHeight), Qt::AlignLeft | Qt::AlignVCenter, row.title);
        font.setBold(false);
        p.setFont(font);
        y += TitleHeight;
        int x = CellPadding;
        int rowHeight = 0;
        for (const auto &[label, image] : row.cells) {
            // Uses the same width rule as the measuring pass so the cells fill exactly the
            // measured width.
            const int cellWidth = std::max(image.width(), 110);
            // The image is centred in its cell and the label drawn in the band directly beneath
            // it.
            p.drawImage(x + (cellWidth - image.width()) / 2, y, image);
            p.drawText(QRect(x, y + image.height(), cellWidth, LabelHeight), Qt::AlignCenter, label);
            rowHeight = std::max(rowHeight, image.height());
            x += cellWidth + CellPadding;
        }
        y += rowHeight + LabelHeight;
    }
    p.end();

    // A failed save is reported on stderr and gives exit code 1.
    if (!sheet.save(output)) {
        QTextStream(stderr) << "lampsheet: cannot write " << output << '\n';
        return 1;
    }
    QTextStream(stdout) << "lampsheet: wrote " << output << " (" << sheet.width() << " x " << sheet.height()
                        << ")\n";
    return 0;
}
