#include "ListDocument.h"

#include "ReportTexts.h"
#include "ResultsModel.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QMarginsF>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QRawFont>

#include <algorithm>

namespace {

using Column = ResultsModel::Column;

constexpr int NameLines = 3;   // a name wraps to at most this many lines
constexpr int HeaderLines = 2; // and a column title to this many
constexpr qreal MinColumnMm = 12;
constexpr qreal MaxColumnMm = 40;
const QColor HeaderFill(220, 220, 220);
const QColor StripeFill(242, 242, 242);
const QColor RuleColor(120, 120, 120);
const QColor NoteColor(90, 90, 90);

// Sets one-line texts in one font on one device. A list repeats a few shapes many thousand times
// (digits, colons, the same names), and running the toolkit's full shaping for each cell costs most
// of a long list's time: a text of plain letters (accented ones included), digits and punctuation is
// set here from the face's own glyphs and kerned advances, once per distinct text, and drawn as a
// glyph run. A text with a character the face lacks, a combining mark or right-to-left script, and
// any text too wide for its place, goes through the toolkit's layout (fallback faces, elision).
class TextSetter
{
public:
    TextSetter(const QFont &font, const QPagedPaintDevice &device)
        : m_font(font)
        , m_metrics(font, &device)
        , m_raw(QRawFont::fromFont(font))
    {
        m_raw.setPixelSize(font.pointSizeF() * device.logicalDpiY() / 72);
    }

    const QFont &font() const { return m_font; }
    qreal lineSpacing() const { return m_metrics.lineSpacing(); }
    qreal advance(const QString &text) const { return set(text).advance; }

    // Draws `text` between `left` and `right` with its top at `top`.
    void draw(QPainter &painter, const QString &text, qreal left, qreal right, qreal top, Qt::Alignment alignment) const
    {
        const Set &s = set(text);
        const qreal room = right - left;
        QString shown = text;
        qreal advance = s.advance;
        if (advance > room) {
            shown = m_metrics.elidedText(text, Qt::ElideRight, room);
            advance = m_metrics.horizontalAdvance(shown);
        }
        qreal x = left;
        if (alignment & Qt::AlignRight)
            x = right - advance;
        else if (alignment & Qt::AlignHCenter)
            x = left + (room - advance) / 2;
        const QPointF baseline(x, top + m_metrics.ascent());
        if (s.simple && shown.size() == text.size()) {
            painter.drawGlyphRun(baseline, s.run);
        } else {
            painter.setFont(m_font);
            painter.drawText(baseline, shown);
        }
    }

private:
    struct Set
    {
        QGlyphRun run;
        qreal advance = 0;
        bool simple = false;
    };

    static bool plain(const QString &text)
    {
        for (const QChar c : text) {
            if (c.isSurrogate() || c.isMark() || c.direction() == QChar::DirR || c.direction() == QChar::DirAL)
                return false;
        }
        return true;
    }

    const Set &set(const QString &text) const
    {
        const auto known = m_sets.constFind(text);
        if (known != m_sets.constEnd())
            return *known;
        Set s;
        const QList<quint32> glyphs = m_raw.isValid() && plain(text) ? m_raw.glyphIndexesForString(text) : QList<quint32>();
        if (!glyphs.isEmpty() && !glyphs.contains(0)) {
            const QList<QPointF> advances = m_raw.advancesForGlyphIndexes(glyphs, QRawFont::KernedAdvances);
            QList<QPointF> positions;
            positions.reserve(glyphs.size());
            for (const QPointF &a : advances) {
                positions.append(QPointF(s.advance, 0));
                s.advance += a.x();
            }
            s.run.setRawFont(m_raw);
            s.run.setGlyphIndexes(glyphs);
            s.run.setPositions(positions);
            s.simple = true;
        } else {
            s.advance = m_metrics.horizontalAdvance(text);
        }
        return *m_sets.insert(text, s);
    }

    QFont m_font;
    QFontMetricsF m_metrics;
    QRawFont m_raw;
    mutable QHash<QString, Set> m_sets;
};

// One printed column of the table.
struct PrintedColumn
{
    int modelColumn;
    Column kind;
    qreal x;
    qreal width;
    QStringList title; // wrapped
};

// What goes down a page below the column titles.
struct Item
{
    enum class Type { Heading, Row, Empty };
    Type type;
    int index; // the row, or the section
    qreal height;
};

// Everything measured once for a device: columns, item heights, pages. Painting only reads it.
class Layout
{
public:
    Layout(const ResultsModel &model, const QPagedPaintDevice &device)
        : model(model)
        , device(device)
        , title(ReportDocument::font(16, true), device)
        , sub(ReportDocument::font(11), device)
        , head(ReportDocument::font(9.5), device)
        , body(ReportDocument::font(10), device)
        , heading(ReportDocument::font(11, true), device)
        , foot(ReportDocument::font(9), device)
        , width(device.width())
        , height(device.height())
        , padX(mm(1.5))
        , padY(mm(0.8))
    {
        measureColumns();
        measureItems();
        paginate();
    }

    qreal mm(qreal millimetres) const { return ReportDocument::mm(device, millimetres); }

    const ResultsModel &model;
    const QPagedPaintDevice &device;
    const TextSetter title, sub, head, body, heading, foot;
    const qreal width;
    const qreal height;
    const qreal padX;
    const qreal padY;

    QList<PrintedColumn> columns;
    int nameColumn = -1; // index into columns
    qreal headRowHeight = 0;
    qreal topBlock = 0;   // race name, title and date, rule
    qreal footBlock = 0;  // page number
    QList<Item> items;
    QHash<int, QStringList> wrappedNames; // rows whose name takes more than one line
    QList<std::pair<int, int>> pages;     // [first, last) items

private:
    void measureColumns()
    {
        qreal fixed = 0;
        for (int c = 0; c < model.columnCount(); ++c) {
            if (c == model.sectionColumn())
                continue;
            const Column kind = model.columns().at(c);
            PrintedColumn column{c, kind, 0, 0, {}};
            if (kind == Column::Name) {
                nameColumn = int(columns.size());
            } else {
                // As wide as its widest text, within limits; a wider text is elided.
                qreal natural = head.advance(ResultsModel::columnTitle(kind));
                for (int r = 0; r < model.rowCount(); ++r)
                    natural = std::max(natural, body.advance(model.text(r, c)));
                // A little slack, so that measuring again never finds the widest text too wide.
                column.width = std::clamp(natural + 2 * padX + mm(0.5), mm(MinColumnMm), mm(MaxColumnMm));
                fixed += column.width;
            }
            columns.append(column);
        }
        if (nameColumn >= 0)
            columns[nameColumn].width = std::max(width - fixed, mm(MaxColumnMm));
        // Whatever is left over goes to the right of the last column.
        qreal x = 0;
        int titleLines = 1;
        for (PrintedColumn &column : columns) {
            column.x = x;
            x += column.width;
            column.title = ReportDocument::wrapLines(ResultsModel::columnTitle(column.kind), head.font(), device,
                                                     column.width - 2 * padX, HeaderLines);
            titleLines = std::max(titleLines, int(column.title.size()));
        }
        headRowHeight = titleLines * head.lineSpacing() + 2 * padY;
    }

    void measureItems()
    {
        const qreal line = body.lineSpacing();
        const int nameModelColumn = nameColumn >= 0 ? columns.at(nameColumn).modelColumn : -1;
        const qreal nameWidth = nameColumn >= 0 ? columns.at(nameColumn).width - 2 * padX : 0;
        items.reserve(model.rowCount() + 2 * model.sections().size());
        for (int s = 0; s < model.sections().size(); ++s) {
            const ResultsModel::Section &section = model.sections().at(s);
            if (!section.title.isEmpty())
                items.append({Item::Type::Heading, s, heading.lineSpacing() + mm(4)});
            if (section.count == 0)
                items.append({Item::Type::Empty, s, line + 2 * padY});
            for (int r = section.first; r < section.first + section.count; ++r) {
                int lines = 1;
                if (nameModelColumn >= 0) {
                    const QString name = model.text(r, nameModelColumn);
                    if (body.advance(name) > nameWidth) {
                        const QStringList wrapped = ReportDocument::wrapLines(name, body.font(), device, nameWidth, NameLines);
                        wrappedNames.insert(r, wrapped);
                        lines = int(wrapped.size());
                    }
                }
                items.append({Item::Type::Row, r, lines * line + 2 * padY});
            }
        }
    }

    void paginate()
    {
        topBlock = title.lineSpacing() + sub.lineSpacing() + mm(4);
        footBlock = foot.lineSpacing() + mm(3);
        const qreal room = height - topBlock - headRowHeight - footBlock;
        int first = 0;
        qreal used = 0;
        for (int i = 0; i < items.size(); ++i) {
            qreal need = items.at(i).height;
            // A heading goes to the next page with its first row.
            if (items.at(i).type == Item::Type::Heading && i + 1 < items.size())
                need += items.at(i + 1).height;
            if (used > 0 && used + need > room) {
                pages.append({first, i});
                first = i;
                used = 0;
            }
            used += items.at(i).height;
        }
        pages.append({first, int(items.size())});
    }
};

void paintPage(QPainter &painter, const Layout &l, int page)
{
    const ResultsModel &model = l.model;
    qreal y = 0;

    // The race, the list and the date; then a rule.
    painter.setPen(Qt::black);
    l.title.draw(painter, model.raceName(), 0, l.width, y, Qt::AlignLeft);
    y += l.title.lineSpacing();
    const QString date = ReportDocument::dateText(model.raceDate());
    l.sub.draw(painter, model.title(), 0, l.width - l.sub.advance(date) - l.mm(5), y, Qt::AlignLeft);
    l.sub.draw(painter, date, 0, l.width, y, Qt::AlignRight);
    y += l.sub.lineSpacing() + l.mm(1.5);
    painter.setPen(QPen(RuleColor, l.mm(0.3)));
    painter.drawLine(QPointF(0, y), QPointF(l.width, y));
    y = l.topBlock;

    // Column titles.
    painter.fillRect(QRectF(0, y, l.width, l.headRowHeight), HeaderFill);
    painter.setPen(Qt::black);
    for (const PrintedColumn &c : l.columns) {
        qreal top = y + l.padY;
        for (const QString &line : c.title) {
            l.head.draw(painter, line, c.x + l.padX, c.x + c.width - l.padX, top, ResultsModel::alignment(c.kind));
            top += l.head.lineSpacing();
        }
    }
    y += l.headRowHeight;

    // Rows, headings and notes.
    const auto [first, last] = l.pages.at(page);
    for (int i = first; i < last; ++i) {
        const Item &item = l.items.at(i);
        switch (item.type) {
        case Item::Type::Heading:
            l.heading.draw(painter, model.sections().at(item.index).title, l.padX, l.width, y + l.mm(2.5), Qt::AlignLeft);
            break;
        case Item::Type::Empty:
            painter.setPen(NoteColor);
            l.body.draw(painter, ReportTexts::NoResults, l.padX, l.width, y + l.padY, Qt::AlignLeft);
            painter.setPen(Qt::black);
            break;
        case Item::Type::Row: {
            const int row = item.index;
            const ResultsModel::Section &section = model.sections().at(model.sectionOf(row));
            if ((row - section.first) % 2 == 1)
                painter.fillRect(QRectF(0, y, l.width, item.height), StripeFill);
            for (int c = 0; c < l.columns.size(); ++c) {
                const PrintedColumn &column = l.columns.at(c);
                const qreal left = column.x + l.padX;
                const qreal right = column.x + column.width - l.padX;
                const Qt::Alignment alignment = ResultsModel::alignment(column.kind);
                const auto wrapped = c == l.nameColumn ? l.wrappedNames.constFind(row) : l.wrappedNames.constEnd();
                if (wrapped == l.wrappedNames.constEnd()) {
                    l.body.draw(painter, model.text(row, column.modelColumn), left, right, y + l.padY, alignment);
                    continue;
                }
                qreal top = y + l.padY;
                for (const QString &line : *wrapped) {
                    l.body.draw(painter, line, left, right, top, alignment);
                    top += l.body.lineSpacing();
                }
            }
            break;
        }
        }
        y += item.height;
    }

    // The page number.
    l.foot.draw(painter, ReportTexts::PageNumber.arg(page + 1).arg(l.pages.size()), 0, l.width,
                l.height - l.foot.lineSpacing(), Qt::AlignHCenter);
}

} // namespace

ListDocument::ListDocument(const ResultsModel &model)
    : m_model(model)
{
}

QPageLayout ListDocument::pageLayout() const
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 12, 15, 10), QPageLayout::Millimeter);
}

QString ListDocument::title() const
{
    return m_model.title() + QStringLiteral(" – ") + m_model.raceName();
}

void ListDocument::paint(QPainter &painter, QPagedPaintDevice &device) const
{
    const Layout layout(m_model, device);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int page = 0; page < layout.pages.size(); ++page) {
        if (page > 0)
            device.newPage();
        paintPage(painter, layout, page);
    }
}
