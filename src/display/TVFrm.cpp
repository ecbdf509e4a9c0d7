#include "TVFrm.h"
#include "SettingsKeys.h"

#include "AppPaths.h"
#include "DataGrid.h"
#include "Dialogs.h"
#include "DockPanel.h"
#include "FormStorage.h"
#include "IniFile.h"
#include "ScoreboardTexts.h"
#include "SplitterBar.h"
#include "StationData.h"
#include "TColor.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>

// Q_INIT_RESOURCE must be used outside any namespace; the picture lives in this static library.
static void initScoreboardResources()
{
    Q_INIT_RESOURCE(TVFrm);
}

namespace {

using Dock = DockPanel::Dock;

// Design sizes of the window.
constexpr int kDesignWidth = 724;
constexpr int kDesignHeight = 566;

// The start numbers and times are read from across the room: Tahoma 149 pixels, bold italic.
FontValue bigFont()
{
    FontValue font;
    font.height = -149;
    font.style = FontValue::Style::Bold | FontValue::Style::Italic;
    return font;
}

template<typename W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QLabel *makeStrip(const char *name)
{
    auto *strip = named(new QLabel, name);
    strip->setAlignment(Qt::AlignCenter);
    strip->setWordWrap(false);
    return strip;
}

DataGrid *makeRanking(const char *name)
{
    auto *grid = named(new DataGrid, name);
    // Nobody works on the scoreboard: no focus, and the current row is not highlighted.
    grid->setFocusPolicy(Qt::NoFocus);
    grid->setShowGrid(true);
    grid->setAlternatingRowColors(false);
    grid->horizontalHeader()->setSectionsMovable(false);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Spectators cannot scroll; scroll bars would only hide rows.
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The field display widths cut the times short ("11:..."); on the scoreboard the columns fit
    // what they show, times first, so a narrow list still shows every time whole.
    QObject::connect(grid->model(), &QAbstractItemModel::modelReset, grid, [grid] { grid->resizeColumnsToContents(); });
    return grid;
}

DockPanel *hostOf(const QWidget *element)
{
    return qobject_cast<DockPanel *>(element->parentWidget());
}

} // namespace

TTVForm::TTVForm(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , PirosPanel(named(new DockPanel(this), "PirosPanel"))
    , PirosHibaPanel(makeStrip("PirosHibaPanel"))
    , Splitter2(nullptr)
    , Panel3(named(new DockPanel, "Panel3"))
    , PirosRajtszam(named(new ScoreText, "PirosRajtszam"))
    , Splitter5(nullptr)
    , PirosIdo(named(new ScoreText, "PirosIdo"))
    , Splitter1(nullptr)
    , PirosRangsor1(makeRanking("PirosRangsor1"))
    , SargaPanel(named(new DockPanel(this), "SargaPanel"))
    , SargaHibaPanel(makeStrip("SargaHibaPanel"))
    , Splitter4(nullptr)
    , Panel4(named(new DockPanel, "Panel4"))
    , SargaRajtszam(named(new ScoreText, "SargaRajtszam"))
    , Splitter3(nullptr)
    , SargaIdo(named(new ScoreText, "SargaIdo"))
    , Splitter6(nullptr)
    , SargaRangsor2(makeRanking("SargaRangsor2"))
    , Logo(named(new QLabel(this), "Logo"))
    , m_color(TColor::clNavy)
{
    initScoreboardResources();
    setObjectName(QStringLiteral("TVForm"));
    setWindowTitle(ScoreboardTexts::Caption);
    setFont(FontValue().toQFont());
    // The window colour is the background that shows between the elements; containers and
    // splitter bars paint nothing of their own.
    setAutoFillBackground(true);

    buildHalf(PirosPanel, PirosHibaPanel, 75, Splitter2, Panel3, PirosRajtszam, 265, Splitter5, PirosIdo, Splitter1,
              PirosRangsor1);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    Splitter5->setObjectName(QStringLiteral("Splitter5"));
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    buildHalf(SargaPanel, SargaHibaPanel, 60, Splitter4, Panel4, SargaRajtszam, 272, Splitter3, SargaIdo, Splitter6,
              SargaRangsor2);
    Splitter4->setObjectName(QStringLiteral("Splitter4"));
    Splitter3->setObjectName(QStringLiteral("Splitter3"));
    Splitter6->setObjectName(QStringLiteral("Splitter6"));
    // The design's splitter bars: 4 and 5 pixels above the strips, 3 pixels beside the time.
    PirosPanel->setExtent(Splitter2, 4);
    SargaPanel->setExtent(Splitter4, 5);

    // The picture keeps its own size and stands centred; it is never stretched.
    Logo->setPixmap(QPixmap(QStringLiteral(":/display/images/TVLogo.png")));
    Logo->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Logo->setScaledContents(false);

    const FontValue windowFont;
    const struct
    {
        QWidget *element;
        FontValue font;
        qint32 color;
    } design[] = {
        {PirosRajtszam, bigFont(), TColor::clRed},     {PirosIdo, bigFont(), TColor::clRed},
        {PirosRangsor1, windowFont, TColor::clRed},    {PirosHibaPanel, windowFont, TColor::clRed},
        {SargaRajtszam, bigFont(), TColor::clYellow},  {SargaIdo, bigFont(), TColor::clYellow},
        {SargaRangsor2, windowFont, TColor::clYellow}, {SargaHibaPanel, windowFont, TColor::clYellow},
    };
    for (const auto &d : design) {
        m_styles.insert(d.element, {d.font, d.color});
        d.element->setAutoFillBackground(true);
        applyStyle(d.element);
    }
    QPalette p = palette();
    p.setColor(QPalette::Window, TColor::toQColor(m_color));
    setPalette(p);

    resize(kDesignWidth, kDesignHeight);
    FormCreate();
}

TTVForm::~TTVForm()
{
    // Children still exist here, so the stored properties can be read. At exit there is no event
    // loop left to show a message later, so a failure is shown now, unless the station reports
    // failed writes of its settings file itself.
    if (!m_storage->formDestroying() && !IniFile::hasWriteReporter())
        Dialogs::instance().message(m_storage->errorString());
}

void TTVForm::buildHalf(DockPanel *half, QLabel *strip, int stripHeight, SplitterBar *&stripBar, DockPanel *row,
                        ScoreText *startNumber, int startWidth, SplitterBar *&startBar, ScoreText *time,
                        SplitterBar *&rankingBar, DataGrid *ranking)
{
    half->addDocked(strip, Dock::Bottom, stripHeight);
    stripBar = new SplitterBar(half, strip);
    half->addDocked(stripBar, Dock::Bottom, 4);
    half->addDocked(row, Dock::Fill);

    row->addDocked(startNumber, Dock::Left, startWidth);
    startBar = new SplitterBar(row, startNumber);
    row->addDocked(startBar, Dock::Left, 3);
    row->addDocked(ranking, Dock::Right, 126);
    rankingBar = new SplitterBar(row, ranking);
    row->addDocked(rankingBar, Dock::Right, 3);
    row->addDocked(time, Dock::Fill);
}

void TTVForm::FormCreate()
{
    m_storage = std::make_unique<FormStorage>(this, AppPaths::settingsFile(), ScoreboardTexts::LayoutSection);
    m_settings = m_storage->file();
    registerStoredLayout();
    splitHeight();
}

void TTVForm::registerStoredLayout()
{
    const auto addExtent = [this](QWidget *element, const char *property) {
        DockPanel *host = hostOf(element);
        m_storage->addInt(
            element->objectName() + QLatin1Char('_') + QLatin1String(property), [host, element] { return host->extent(element); },
            [host, element](int value) { host->setExtent(element, value); });
    };
    const auto addFont = [this](QWidget *element) {
        m_storage->addFont(
            element->objectName() + QStringLiteral("_Font"), [this, element] { return elementFont(element); },
            [this, element](const FontValue &font) { setElementFont(element, font); });
    };
    const auto addColor = [this](QWidget *element) {
        m_storage->addColor(
            element->objectName() + QStringLiteral("_Color"), [this, element] { return elementColor(element); },
            [this, element](qint32 color) { setElementColor(element, color); });
    };

    // The order of the section has always been this one; keep it.
    addExtent(PirosHibaPanel, "Height");
    addExtent(PirosRajtszam, "Width");
    addExtent(SargaHibaPanel, "Height");
    addExtent(SargaRajtszam, "Width");
    addFont(PirosRajtszam);
    addFont(SargaHibaPanel);
    addFont(SargaRajtszam);
    addFont(PirosHibaPanel);
    addFont(PirosIdo);
    addFont(SargaIdo);
    addExtent(PirosRangsor1, "Width");
    addExtent(SargaRangsor2, "Width");
    addFont(PirosRangsor1);
    addFont(SargaRangsor2);
    addColor(PirosHibaPanel);
    addColor(PirosIdo);
    addColor(PirosRajtszam);
    addColor(PirosRangsor1);
    addColor(SargaRangsor2);
    addColor(SargaHibaPanel);
    addColor(SargaIdo);
    addColor(SargaRajtszam);
}

void TTVForm::bind(StationData *data, IniFile *settings)
{
    bind(data->Mem1S, data->Mem2S, data->Rangsor1S, data->Rangsor2S);
    setSettingsFile(settings);
}

void TTVForm::bind(DataSource *mem1, DataSource *mem2, DataSource *rangsor1, DataSource *rangsor2)
{
    PirosRajtszam->bind(mem1, QStringLiteral("Rajtszam"));
    PirosIdo->bind(mem1, QStringLiteral("Ido1"));
    SargaRajtszam->bind(mem2, QStringLiteral("Rajtszam"));
    SargaIdo->bind(mem2, QStringLiteral("Ido2"));
    PirosRangsor1->setDataSource(rangsor1);
    SargaRangsor2->setDataSource(rangsor2);
}

void TTVForm::setSettingsFile(IniFile *settings)
{
    m_settings = settings ? settings : m_storage->file();
}

QList<QWidget *> TTVForm::elements() const
{
    return {PirosRajtszam, PirosIdo, PirosRangsor1, PirosHibaPanel,
            SargaRajtszam, SargaIdo, SargaRangsor2, SargaHibaPanel};
}

FontValue TTVForm::elementFont(const QWidget *element) const
{
    return m_styles.value(element).font;
}

void TTVForm::setElementFont(QWidget *element, const FontValue &font)
{
    auto it = m_styles.find(element);
    if (it == m_styles.end() || it->font == font)
        return;
    it->font = font;
    applyStyle(element);
}

qint32 TTVForm::elementColor(const QWidget *element) const
{
    return m_styles.value(element).color;
}

void TTVForm::setElementColor(QWidget *element, qint32 color)
{
    auto it = m_styles.find(element);
    if (it == m_styles.end() || it->color == color)
        return;
    it->color = color;
    applyStyle(element);
}

void TTVForm::setColor(qint32 color)
{
    if (color == m_color)
        return;
    m_color = color;
    QPalette p = palette();
    p.setColor(QPalette::Window, TColor::toQColor(color));
    setPalette(p);
}

void TTVForm::applyStyle(QWidget *element)
{
    const Style style = m_styles.value(element);
    const QColor back = TColor::toQColor(style.color);
    const QColor text = style.font.toQColor();
    QPalette p = element->palette();
    for (const auto role : {QPalette::Window, QPalette::Base, QPalette::Button, QPalette::Highlight})
        p.setColor(role, back);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::HighlightedText})
        p.setColor(role, text);
    element->setPalette(p);
    element->setFont(style.font.toQFont());

    auto *grid = qobject_cast<DataGrid *>(element);
    if (!grid)
        return;
    // The operator styles the cells; the column titles stay Tahoma 11 pixels as ordinary buttons.
    QHeaderView *header = grid->horizontalHeader();
    header->setFont(FontValue().toQFont());
    QPalette titles = QApplication::palette();
    for (const auto role : {QPalette::Window, QPalette::Button, QPalette::WindowText, QPalette::ButtonText,
                            QPalette::Base, QPalette::Text})
        titles.setColor(role, QApplication::palette().color(role));
    header->setPalette(titles);
    grid->verticalHeader()->setDefaultSectionSize(QFontMetrics(grid->font()).height() + 4);
    // Binding again lets the grid size its columns for the new cell font.
    if (DataSource *source = grid->dataSource())
        grid->setDataSource(source);
}

void TTVForm::splitHeight()
{
    // Integer division that truncates; the yellow half gets the odd pixel. Lower than the picture:
    // both halves vanish and the picture stays in view from the top.
    const int above = height() - LogoHeight;
    const int red = std::max(0, above / 2);
    const int yellow = std::max(0, above - red);
    PirosPanel->setGeometry(0, 0, width(), red);
    SargaPanel->setGeometry(0, red, width(), yellow);
    // Laid out now also while hidden, when resize events wait for the show.
    PirosPanel->arrange();
    SargaPanel->arrange();
    Logo->setGeometry(0, std::max(0, above), width(), LogoHeight);
}

void TTVForm::FormResize()
{
    splitHeight();
}

void TTVForm::FormActivate()
{
    splitHeight();
    applyStoredColor();
}

void TTVForm::applyStoredColor()
{
    // Read anew each time, so a value written by the settings page or by hand is taken.
    setColor(m_settings->readInteger(SettingsKeys::SectionColor, SettingsKeys::KeyBackground, m_color));
}

bool TTVForm::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return QWidget::event(event);
}

void TTVForm::showEvent(QShowEvent *event)
{
    if (!event->spontaneous()) {
        // The stored layout comes back at the first show. Later shows keep what the window holds:
        // each close has saved it, and a style chosen while the window was hidden must survive.
        if (m_storage->everShown())
            m_storage->formShownAgain();
        else if (!m_storage->formShown())
            Q_EMIT memoLine(m_storage->errorString()); // the unreadable values are skipped, not asked about
        // Shown is enough: on a spectators' screen nobody may ever activate it, and without a window
        // manager it is never activated at all.
        applyStoredColor();
    }
    QWidget::showEvent(event);
}

void TTVForm::closeEvent(QCloseEvent *event)
{
    if (!m_storage->formClosing() && !IniFile::hasWriteReporter())
        reportLater(m_storage->errorString());
    // Closing only hides the scoreboard; the station shows it again when a race starts.
    event->accept();
}

void TTVForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

void TTVForm::reportLater(const QString &message)
{
    // Not from inside show or close: the message box runs its own event loop.
    QMetaObject::invokeMethod(
        this, [message] { Dialogs::instance().message(message); }, Qt::QueuedConnection);
}
