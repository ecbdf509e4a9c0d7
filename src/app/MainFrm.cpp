/*
 * Builds the station's main window: a race page, an archive page and a settings page in tabs, with
 * a status line below them. The constructor builds the widgets and then, in a fixed order, wires
 * the helper objects to them: PLC link, lane cycle, participants and archiver, results lists,
 * corrections, backups, and finally the store of column widths. bindPlc reads the settings file
 * that FormCreate opens. bindCorrections and bindBackups use the cycle made in bindCycle, and
 * bindBackups also uses the archiver made in bindRace. The database start-up does not run during
 * construction; FormActivate runs it once, on the first window activation or from a queued call
 * after the first show. Closing goes through closeEvent, which the run recorder can veto before
 * settings are stored and the PLC link shuts down.
 */
#include "MainFrm.h"
#include "SettingsKeys.h"

#include "Abrak.h"
#include "AccessibleLabel.h"
#include "Appearance.h"
#include "AppPaths.h"
#include "Archiver.h"
#include "BackupPanel.h"
#include "Backups.h"
#include "ButtonSwitch.h"
#include "Corrections.h"
#include "CorrectionsPanel.h"
#include "DoubtfulNotice.h"
#include "DoubtfulSettings.h"
#include "DockPanel.h"
#include "SplitterBar.h"
#include "DatabaseStartup.h"
#include "Dialogs.h"
#include "GridSorting.h"
#include "HeldRunsNotice.h"
#include "LaneCycle.h"
#include "LinkBanner.h"
#include "Participants.h"
#include "RegisterFields.h"
#include "RegisterMirror.h"
#include "ResultsLists.h"
#include "RunRecorder.h"
#include "SettingsWriteReport.h"
#include "ShellTexts.h"
#include "TColor.h"
#include "Texts.h"
#include "TVFrm.h"
#include "UnattendedDialogs.h"
#include "VersionText.h"
#include "WebScreens.h"
#include "WebSettingsGroup.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QThread>
#include <QVBoxLayout>

#include <limits>
#include <type_traits>

// Global handle to the window. The constructor sets it first; the destructor clears it only while
// it still points to this instance.
TMainForm *MainForm = nullptr;

// The pictures are compiled into the static app library; a static library's resources must be
// registered by hand, and only from the global namespace.
static void initAppResources()
{
    Q_INIT_RESOURCE(app);
}

namespace {

namespace T = ShellTexts;

// Object name and accessible name in one go: screen readers and GUI automation find every control
// by its caption, or by its station name when it has no caption.
template<typename W>
W *named(W *widget, const QString &objectName, const QString &caption = QString())
{
    // Every object gets its object name. The accessible name goes only to widgets: `if constexpr`
    // drops that branch for non-widget types, so named() also compiles for a QTimer or the PLC
    // link. For example, label("Ip", "LabelIp", g) gets the accessible name "Ip", while a lamp
    // with no caption is read out as "PortOpen".
    widget->setObjectName(objectName);
    if constexpr (std::is_base_of_v<QWidget, W>)
        widget->setAccessibleName(caption.isEmpty() ? objectName : caption);
    return widget;
}

// The size is set in pixels, not points, so the fonts keep the pixel heights the layout was sized
// for.
QFont tahoma(int pixels, bool bold = false)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Plain QWidgets and QFrames do not paint their Window role unless auto-fill is on, so without the
// last call the colour would not show. The colour comes in as a TColor integer.
void fill(QWidget *widget, qint32 color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, TColor::toQColor(color));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// The visible text also becomes the accessible name, so a screen reader reads the label as shown.
QLabel *label(const QString &text, const QString &objectName, QWidget *parent)
{
    return named(new QLabel(text, parent), objectName, text);
}

// The lamps of the main window: circles with the dark colour 16384, a black error light and a
// yellow error font, on a rectangle of the control's own colour.
TLed *lamp(const QString &name, qint32 color, qint32 light, QSize size, QWidget *parent)
{
    auto *led = named(new TLed(parent), name);
    led->setShape(TShapeType::tst_Circle);
    led->setAbraColor(16384);
    led->setError_Light(TColor::clBlack);
    led->setError_FontColor(TColor::clYellow);
    led->setColor(color);
    led->setColor_Light(light);
    led->setFixedSize(size);
    return led;
}

// Light colour of the two red lamps, given as a TColor integer like the named colours beside it.
constexpr qint32 RedLampLight = 10930928;
// Size of each captioned tool button on the race and archive tool bars. The separators use the
// same height so the tool bar row stays even.
constexpr int ToolButtonWidth = 107;
constexpr int ToolButtonHeight = 38;
// Margin and gap, in pixels, inside each slide's head row.
constexpr int RowSpacing = 2;

} // namespace

// Data comes first in the list because the page builders bind grids and edits to its data sources.
// TimeOutTimer is not created here: it is the link's own timer, read from PlcLink once that
// exists.
TMainForm::TMainForm(QWidget *parent)
    : QWidget(parent)
    , Data(new StationData(this))
    , Timer1(named(new QTimer(this), QStringLiteral("Timer1")))
    , Plc(named(new TraModBusTCPClient(this), QStringLiteral("Plc")))
    , PlcLink(named(new ::PlcLink(Plc, this), QStringLiteral("PlcLink")))
    , TimeOutTimer(PlcLink->TimeOutTimer())
{
    MainForm = this;
    // The tab and button icons under ":/app/icons/" exist only after this registration, so it must
    // run before any page is built.
    initAppResources();
    AccessibleLabel::install(); // the value labels (times, names, status line, link state) read out their text
    setObjectName(QStringLiteral("MainForm"));
    setAccessibleName(T::MainCaption);
    setWindowTitle(T::MainCaption);
    setFont(tahoma(11));
    resize(903, 769);

    // Every line written to the error log, including the database start-up's failures, is shown to
    // the operator as a dialog message.
    Data->errorLog.setShower([](const QString &message) { Dialogs::instance().message(message); });
    // The 500 ms tick drives the lane cycle through Timer1Timer. FormActivate starts it only after
    // the database is open.
    Timer1->setInterval(500);
    TimeOutTimer->setObjectName(QStringLiteral("TimeOutTimer"));
    connect(Timer1, &QTimer::timeout, this, &TMainForm::Timer1Timer);

    Pages = named(new QTabWidget(this), QStringLiteral("Pages"));
    Pages->setIconSize(QSize(32, 32));
    // The builders fill the member pointers they create. The tabs' order here fixes their indices,
    // so index 0, which FormActivate selects, is the race page.
    TabSheet1 = named(buildRacePage(), QStringLiteral("TabSheet1"), T::PageRace);
    TabSheet2 = named(buildArchivePage(), QStringLiteral("TabSheet2"), T::PageArchive);
    TabSheet5 = named(buildSettingsPage(), QStringLiteral("TabSheet5"), T::PageSettings);
    Pages->addTab(TabSheet1, QIcon(QStringLiteral(":/app/icons/participant.png")), T::PageRace);
    Pages->addTab(TabSheet2, QIcon(QStringLiteral(":/app/icons/archive.png")), T::PageArchive);
    Pages->addTab(TabSheet5, QIcon(QStringLiteral(":/app/icons/settings.png")), T::PageSettings);

    // This text stays on the status line until showStatus replaces it. FormActivate clears it once
    // start-up ends.
    Info = named(new QLabel(T::InfoDesignText, this), QStringLiteral("Info"));
    Info->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Info->setContentsMargins(3, 3, 3, 3);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Pages, 1);
    layout->addWidget(Info);

    // FormCreate must come first because bindPlc, bindBackups and setUpPlacementStore read
    // IniFile. bindCycle creates Cycle and Registers, which bindCorrections and bindBackups use.
    // bindRace creates RaceArchiver, whose archived signal bindBackups connects.
    FormCreate();
    bindPlc();
    bindCycle();
    bindRace();
    bindReport();
    bindCorrections();
    bindBackups();
    setUpPlacementStore();

    // The settings page starts at "Ip" when it is first switched to (later, where the operator left
    // it), not at whatever control was added to the window after it.
    cxDBTextEdit1->setFocus();
}

TMainForm::~TMainForm()
{
    // The placement store is told first, while the child widgets it measures still exist;
    // QWidget's own destructor deletes them only after this body.
    FormStorage1->formDestroying();
    delete IniFile;
    UnattendedDialogs::remove();
    if (MainForm == this)
        MainForm = nullptr;
}

void TMainForm::FormCreate()
{
    // IniFile is a raw pointer owned by this window and deleted in the destructor. The write
    // report watches the same file and puts each line it reports into the memo.
    IniFile = new ::IniFile(AppPaths::settingsFile());
    SettingsReport = new SettingsWriteReport(AppPaths::settingsFile(), this);
    connect(SettingsReport, &SettingsWriteReport::memoLine, this, &TMainForm::addMemoLine);
}

QWidget *TMainForm::buildRacePage()
{
    // The page has no parent until addTab adopts it in the constructor.
    auto *page = new QWidget;

    ToolBar1 = named(new QToolBar(page), QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(32, 32));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolBar1->setMovable(false);
    // Each captioned button gets its icon from ":/app/icons/<name>.png", text beside the icon, a
    // flat look, and the shared fixed size.
    const auto button = [this](const QString &name, const QString &caption, const QString &icon) {
        auto *b = named(new QToolButton(ToolBar1), name, caption);
        b->setText(caption);
        b->setIcon(QIcon(QStringLiteral(":/app/icons/") + icon + QStringLiteral(".png")));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        b->setFixedSize(ToolButtonWidth, ToolButtonHeight);
        ToolBar1->addWidget(b);
        return b;
    };
    const auto separator = [this](const QString &name) {
        auto *s = named(new QWidget(ToolBar1), name);
        s->setFixedSize(8, ToolButtonHeight);
        ToolBar1->addWidget(s);
        return s;
    };
    ToolButton1 = button(QStringLiteral("ToolButton1"), T::ButtonEnter, QStringLiteral("participant"));
    // setFixedSize fixed both the minimum and maximum width. Resetting them lets the width follow
    // the caption, while the height stays fixed at 38.
    ToolButton1->setMinimumWidth(0);
    ToolButton1->setMaximumWidth(QWIDGETSIZE_MAX); // sized to its caption
    ToolButton2 = button(QStringLiteral("ToolButton2"), T::ButtonEdit, QStringLiteral("edit"));
    ToolButton8 = button(QStringLiteral("ToolButton8"), T::ButtonDelete, QStringLiteral("delete"));
    ToolButton4 = button(QStringLiteral("ToolButton4"), T::ButtonList, QStringLiteral("list"));
    ToolButton5 = button(QStringLiteral("ToolButton5"), T::ButtonArchive, QStringLiteral("archive"));
    // The separators are empty 8-pixel widgets that keep the object names the station uses for
    // them.
    ToolButton3 = separator(QStringLiteral("ToolButton3"));
    VersenyVanBtn = button(QStringLiteral("VersenyVanBtn"), T::ButtonRaceMode, QStringLiteral("race"));
    ToolButton7 = button(QStringLiteral("ToolButton7"), T::ButtonFreeTrack, QStringLiteral("freetrack"));
    ToolButton6 = separator(QStringLiteral("ToolButton6"));
    // The two mode buttons work as one switch; free-track mode at start.
    ModeButtons = new QButtonGroup(this);
    ModeButtons->setObjectName(QStringLiteral("ModeButtons"));
    ModeButtons->setExclusive(true);
    for (QToolButton *b : {VersenyVanBtn, ToolButton7}) {
        b->setCheckable(true);
        ModeButtons->addButton(b);
    }
    // In an exclusive group, checking one button unchecks the other. This runs before bindCycle
    // connects the switch, so the starting state sends no mode change to the cycle.
    ToolButton7->setChecked(true);

    CsuszokPanel = named(new QWidget(page), QStringLiteral("CsuszokPanel"));
    CsuszokGrid = named(new DataGrid(CsuszokPanel), QStringLiteral("CsuszokGrid"));
    // The participants grid shows Data's CsuszokS; the runs grid further down shows CsuszasS.
    CsuszokGrid->setDataSource(Data->CsuszokS);
    auto *csuszok = new QVBoxLayout(CsuszokPanel);
    csuszok->setContentsMargins(3, 3, 3, 3);
    csuszok->addWidget(CsuszokGrid);

    Rangsor1Panel = named(buildSlideColumn(1), QStringLiteral("Rangsor1Panel"));
    Rangsor2Panel = named(buildSlideColumn(2), QStringLiteral("Rangsor2Panel"));

    CsuszasokPanel = named(new QWidget(page), QStringLiteral("CsuszasokPanel"));
    CsuszasokGrid = named(new DataGrid(CsuszasokPanel), QStringLiteral("CsuszasokGrid"));
    CsuszasokGrid->setDataSource(Data->CsuszasS);
    auto *csuszasok = new QVBoxLayout(CsuszasokPanel);
    csuszasok->setContentsMargins(3, 3, 3, 3);
    csuszasok->addWidget(CsuszasokGrid);

    // Below the tool bar: three columns of stored widths, each with a 5-pixel bar on its right that
    // changes its width, and the runs grid taking the rest.
    RaceColumns = named(new DockPanel(page), QStringLiteral("RaceColumns"));
    // Each column is docked left with its default width and followed by a 5-pixel grey bar that
    // resizes that column. The last panel fills the rest. Stored widths from setUpPlacementStore
    // later replace the defaults 245, 243 and 239.
    const auto addColumn = [this](QWidget *column, int width, const QString &barName) {
        RaceColumns->addDocked(column, DockPanel::Dock::Left, width);
        auto *bar = named(new SplitterBar(RaceColumns, column), barName);
        fill(bar, TColor::clMedGray);
        RaceColumns->addDocked(bar, DockPanel::Dock::Left, 5);
        return bar;
    };
    Splitter1 = addColumn(CsuszokPanel, 245, QStringLiteral("Splitter1"));
    Splitter2 = addColumn(Rangsor1Panel, 243, QStringLiteral("Splitter2"));
    Splitter3 = addColumn(Rangsor2Panel, 239, QStringLiteral("Splitter3"));
    RaceColumns->addDocked(CsuszasokPanel, DockPanel::Dock::Fill);

    // The notice strip starts empty and sits between the tool bar and the columns. addRaceNotice
    // adds the link banner and the held-runs notice from bindCycle, then the doubtful-run notice
    // from bindCorrections, in that order from top to bottom.
    RaceNotices = named(new QWidget(page), QStringLiteral("RaceNotices"));
    auto *notices = new QVBoxLayout(RaceNotices);
    notices->setContentsMargins(0, 0, 0, 0);
    notices->setSpacing(0);

    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(RaceNotices);
    layout->addWidget(RaceColumns, 1);
    return page;
}

// One slide's column: the head (start-number box, OK button, last time), the name row with the
// three lamps, and the slide's ranking. Slide 1 is red, slide 2 yellow.
QWidget *TMainForm::buildSlideColumn(int slide)
{
    // Only slide 1 is treated as red; any other number builds a yellow column bound to Mem2S and
    // Rangsor2S.
    const bool red = slide == 1;
    const qint32 color = red ? TColor::clRed : TColor::clYellow;
    const QString n = QString::number(slide);
    DataSource *runner = red ? Data->Mem1S : Data->Mem2S;
    auto *column = new QWidget;

    auto *head = named(new QFrame(column), red ? QStringLiteral("Panel4") : QStringLiteral("Panel5"));
    head->setFixedHeight(36);
    fill(head, color);
    // The box edits the current runner's Csuszo<n>ID field and picks from the participant list
    // keyed by CsuszoID, showing start number and name. For example, slide 2 builds "Rajtszam2"
    // bound to Mem2S's Csuszo2ID.
    auto *rajtszam = named(new DBLookupCombo(head), QStringLiteral("Rajtszam") + n);
    rajtszam->bind(runner, QStringLiteral("Csuszo%1ID").arg(slide));
    rajtszam->setList(Data->CsuszokS, QStringLiteral("CsuszoID"), QStringLiteral("Rajtszám;Név"));
    rajtszam->setMaxVisibleItems(25);
    rajtszam->setDropDownWidth(250);
    rajtszam->setFixedWidth(68);
    rajtszam->setFont(tahoma(16, true));
    // Base, Button and Window are all set so the box shows the slide colour in both its edit and
    // its button parts.
    QPalette boxPalette = rajtszam->palette();
    for (QPalette::ColorRole role : {QPalette::Base, QPalette::Button, QPalette::Window})
        boxPalette.setColor(role, TColor::toQColor(color));
    rajtszam->setPalette(boxPalette);
    auto *ok = named(new QToolButton(head), red ? QStringLiteral("OkBtn1") : QStringLiteral("SpeedButton2"));
    ok->setIcon(QIcon(QStringLiteral(":/app/icons/check.png")));
    ok->setIconSize(QSize(20, 20));
    ok->setAutoRaise(true);
    ok->setFixedSize(23, 28);
    // The last time is read from the runner record's field Ido1 or Ido2, matching the slide.
    auto *ido = named(new DBText(head), QStringLiteral("Ido") + n);
    ido->bind(runner, QStringLiteral("Ido") + n);
    ido->setFont(tahoma(16, true));
    ido->setAlignment(Qt::AlignCenter);
    auto *headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(RowSpacing, RowSpacing, RowSpacing, RowSpacing);
    headRow->setSpacing(RowSpacing);
    headRow->addWidget(rajtszam);
    headRow->addWidget(ok);
    headRow->addWidget(ido, 1);

    auto *nameRow = named(new QFrame(column), red ? QStringLiteral("Panel6") : QStringLiteral("Panel7"));
    nameRow->setFixedHeight(27);
    fill(nameRow, color);
    const QSize lampSize(13, 25);
    // Three lamps per slide in this order: siren, red lamp, green lamp. bindCycle hands each one
    // to the cycle to switch.
    auto *szirena = lamp(QStringLiteral("Szirena") + n, TColor::clNavy, TColor::clAqua, lampSize, nameRow);
    auto *piros = lamp(QStringLiteral("PirosLampa") + n, TColor::clMaroon, RedLampLight, lampSize, nameRow);
    auto *zold = lamp(QStringLiteral("ZoldLampa") + n, TColor::clGreen, TColor::clLime, lampSize, nameRow);
    auto *name = named(new DBText(nameRow), QStringLiteral("DBText") + n);
    name->bind(runner, QStringLiteral("Nev"));
    name->setFont(tahoma(16, true));
    name->setAlignment(Qt::AlignCenter);
    auto *lampRow = new QHBoxLayout(nameRow);
    lampRow->setContentsMargins(0, 1, 0, 1);
    lampRow->setSpacing(0);
    lampRow->addWidget(szirena);
    lampRow->addWidget(piros);
    lampRow->addWidget(zold);
    lampRow->addWidget(name, 1);

    auto *ranking = named(new DataGrid(column), red ? QStringLiteral("RxDBGrid1") : QStringLiteral("RxDBGrid3"));
    ranking->setDataSource(red ? Data->Rangsor1S : Data->Rangsor2S);

    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(head);
    layout->addWidget(nameRow);
    layout->addWidget(ranking, 1);

    // The comma expressions store the new widgets under the station's names for each slide; for
    // example, slide 2's OK button is SpeedButton2 and its ranking grid is RxDBGrid3.
    if (red) {
        Panel4 = head, Rajtszam1 = rajtszam, OkBtn1 = ok, Ido1 = ido;
        Panel6 = nameRow, Szirena1 = szirena, PirosLampa1 = piros, ZoldLampa1 = zold, DBText1 = name;
        RxDBGrid1 = ranking;
    } else {
        Panel5 = head, Rajtszam2 = rajtszam, SpeedButton2 = ok, Ido2 = ido;
        Panel7 = nameRow, Szirena2 = szirena, PirosLampa2 = piros, ZoldLampa2 = zold, DBText2 = name;
        RxDBGrid3 = ranking;
    }
    return column;
}

QWidget *TMainForm::buildArchivePage()
{
    auto *page = new QWidget;
    // The race list is fixed at 205 pixels on the left; the participant grid takes the rest of the
    // row.
    VersenyGrid = named(new DataGrid(page), QStringLiteral("VersenyGrid"));
    VersenyGrid->setDataSource(Data->VersenyS);
    VersenyGrid->setFixedWidth(205);
    RxDBGrid2 = named(new DataGrid(page), QStringLiteral("RxDBGrid2"));
    RxDBGrid2->setDataSource(Data->IndulokS);
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(VersenyGrid);
    layout->addWidget(RxDBGrid2, 1);
    // A tool bar above the grids: the selected race's results lists.
    ToolBar2 = named(new QToolBar(page), QStringLiteral("ToolBar2"));
    ToolBar2->setIconSize(QSize(32, 32));
    ToolBar2->setMovable(false);
    // This button opens the archived lists for the race selected in VersenyGrid, through
    // ArchiveListButtonClick.
    ArchiveListButton = named(new QToolButton(ToolBar2), QStringLiteral("ArchiveListButton"), T::ButtonList);
    ArchiveListButton->setText(T::ButtonList);
    ArchiveListButton->setIcon(QIcon(QStringLiteral(":/app/icons/list.png")));
    ArchiveListButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ArchiveListButton->setAutoRaise(true);
    ArchiveListButton->setFixedSize(ToolButtonWidth, ToolButtonHeight);
    ToolBar2->addWidget(ArchiveListButton);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(ToolBar2);
    column->addLayout(layout, 1);
    return page;
}

QWidget *TMainForm::buildSettingsPage()
{
    auto *page = new QWidget;

    // Panel1's caption carries the PLC link state, set through PlcChangeState. Copying it into the
    // accessible description lets a screen reader announce the state.
    Panel1 = named(new CaptionPanel(page), QStringLiteral("Panel1"));
    Panel1->setFixedWidth(156);
    named(Panel1->captionLabel(), QStringLiteral("Panel1Caption"));
    connect(Panel1, &CaptionPanel::captionChanged, Panel1, [this](const QString &caption) {
        Panel1->setAccessibleDescription(caption);
    });

    Panel2 = named(new QFrame(Panel1), QStringLiteral("Panel2"));
    Panel2->setFixedHeight(41);
    VersionLabel = label(T::VersionCaption, QStringLiteral("VersionLabel"), Panel2);
    Version = named(new QLabel(Panel2), QStringLiteral("Version"));
    auto *versionRow = new QHBoxLayout(Panel2);
    versionRow->setContentsMargins(8, 0, 4, 0);
    versionRow->addWidget(VersionLabel);
    versionRow->addWidget(Version, 1);

    GroupBox1 = buildModbusGroup();

    const auto registerField = [this](const QString &name) {
        // The fields start at "0" and are read-only because RegisterMirror fills them, through the
        // RegisterFields::show calls in bindCycle. They start parented to the window;
        // buildRegisterGroup moves them into their group.
        auto *field = named(new QLineEdit(QStringLiteral("0"), this), name);
        field->setReadOnly(true);
        return field;
    };
    T1 = registerField(QStringLiteral("T1"));
    T2 = registerField(QStringLiteral("T2"));
    H1 = registerField(QStringLiteral("H1"));
    H2 = registerField(QStringLiteral("H2"));
    X1 = registerField(QStringLiteral("X1"));
    X2 = registerField(QStringLiteral("X2"));
    GroupBox2 = buildRegisterGroup(QStringLiteral("GroupBox2"), T::GroupFromPlc, 165,
                                   {{QStringLiteral("T1"), T1}, {QStringLiteral("T2"), T2},
                                    {QStringLiteral("H1"), H1}, {QStringLiteral("H2"), H2},
                                    {QStringLiteral("X1"), X1}, {QStringLiteral("X2"), X2}});

    const auto answerField = [this](const QString &name) {
        auto *field = named(new QSpinBox(this), name);
        // Without the full int range, QSpinBox would clamp register values to its default range of
        // 0 to 99.
        field->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        field->setReadOnly(true);
        field->setButtonSymbols(QAbstractSpinBox::NoButtons);
        return field;
    };
    Answer1 = answerField(QStringLiteral("Answer1"));
    Answer2 = answerField(QStringLiteral("Answer2"));
    Answer3 = answerField(QStringLiteral("Answer3"));
    // The group's labels are V1 to V3, while the fields keep the names Answer1 to Answer3 that
    // bindCycle pairs with the mirror's outputs.
    GroupBox3 = buildRegisterGroup(QStringLiteral("GroupBox3"), T::GroupToPlc, 105,
                                   {{QStringLiteral("V1"), Answer1}, {QStringLiteral("V2"), Answer2},
                                    {QStringLiteral("V3"), Answer3}});

    QVBoxLayout *left = Panel1->contentLayout();
    left->addWidget(Panel2);
    left->addWidget(GroupBox1);
    left->addWidget(GroupBox2);
    left->addWidget(GroupBox3);
    left->addStretch(1);

    Panel3 = named(new QFrame(page), QStringLiteral("Panel3"));
    Panel3->setFixedWidth(208);
    auto *appearance = new QVBoxLayout(Panel3);
    appearance->setContentsMargins(0, 0, 0, 0);

    // The extras column stays hidden until addSettingsGroup puts a group in it. Its stretch is
    // kept as the last item so groups stack from the top.
    SettingsExtras = named(new QFrame(page), QStringLiteral("SettingsExtras"));
    auto *extras = new QVBoxLayout(SettingsExtras);
    extras->setContentsMargins(0, 0, 0, 0);
    extras->addStretch(1);
    SettingsExtras->hide(); // shown once a group is added to it

    Memo = named(new QPlainTextEdit(page), QStringLiteral("Memo"));
    Memo->setReadOnly(true);
    // Once MemoLineLimit lines are reached, the oldest lines are dropped from the top as new ones
    // are appended.
    Memo->setMaximumBlockCount(MemoLineLimit);
    Memo->setFont(tahoma(11));
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);

    auto *layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addWidget(Panel3);
    layout->addWidget(SettingsExtras);
    layout->addWidget(Memo, 1);
    return page;
}

QGroupBox *TMainForm::buildModbusGroup()
{
    auto *group = named(new QGroupBox(T::GroupModbus, this), QStringLiteral("GroupBox1"), T::GroupModbus);
    group->setFixedHeight(131);
    // The IP address and the two register addresses are fields of the settings row. Each edit is
    // posted at once through the handlers connected in bindPlc.
    cxDBTextEdit1 = named(new DBEdit(group), QStringLiteral("cxDBTextEdit1"));
    cxDBTextEdit1->bind(Data->SettingsS, QStringLiteral("Ip"));
    cxDBSpinEdit1 = named(new DBSpinEdit(group), QStringLiteral("cxDBSpinEdit1"));
    cxDBSpinEdit1->bind(Data->SettingsS, QStringLiteral("InpAddr"));
    cxDBSpinEdit2 = named(new DBSpinEdit(group), QStringLiteral("cxDBSpinEdit2"));
    cxDBSpinEdit2->bind(Data->SettingsS, QStringLiteral("OutAddr"));
    PortOpen = lamp(QStringLiteral("PortOpen"), TColor::clGreen, TColor::clLime, QSize(16, 16), group);
    PlcOk = lamp(QStringLiteral("PlcOk"), TColor::clGreen, TColor::clLime, QSize(16, 16), group);
    Label16 = label(T::VersionCaption, QStringLiteral("Label16"), group);

    auto *grid = new QGridLayout(group);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(1);
    const struct
    {
        QString text;
        QString name;
        QWidget *field;
    } rows[] = {{T::LabelIp, QStringLiteral("LabelIp"), cxDBTextEdit1},
                {T::LabelInpAddr, QStringLiteral("LabelInpAddr"), cxDBSpinEdit1},
                {T::LabelOutAddr, QStringLiteral("LabelOutAddr"), cxDBSpinEdit2}};
    int row = 0;
    // The loop replaces each field's accessible name, which named() had set to the object name,
    // with its label text.
    for (const auto &r : rows) {
        grid->addWidget(label(r.text, r.name, group), row, 0);
        grid->addWidget(r.field, row, 1);
        r.field->setAccessibleName(r.text);
        ++row;
    }
    auto *lamps = new QHBoxLayout;
    lamps->setSpacing(3);
    lamps->addWidget(PortOpen);
    lamps->addWidget(label(T::LabelPortOpen, QStringLiteral("LabelPortOpen"), group));
    lamps->addSpacing(8);
    lamps->addWidget(PlcOk);
    lamps->addWidget(label(T::LabelPlcOk, QStringLiteral("LabelPlcOk"), group));
    lamps->addStretch(1);
    // The lamp row takes grid row 3, and the post-increment puts Label16 on row 4, across both
    // columns.
    grid->addLayout(lamps, row++, 0, 1, 2);
    grid->addWidget(Label16, row, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    return group;
}

QGroupBox *TMainForm::buildRegisterGroup(const QString &name, const QString &title, int height,
                                         const QList<std::pair<QString, QWidget *>> &rows)
{
    auto *group = named(new QGroupBox(title, this), name, title);
    group->setFixedHeight(height);
    auto *grid = new QGridLayout(group);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(1);
    int row = 0;
    for (const auto &[text, field] : rows) {
        // Each label is named "Label" plus its text, so the rows give LabelT1 … LabelX2 and
        // LabelV1 … LabelV3.
        field->setParent(group);
        grid->addWidget(label(text, QStringLiteral("Label") + text, group), row, 0);
        grid->addWidget(field, row, 1);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    return group;
}

void TMainForm::bindPlc()
{
    // These are the defaults. The port can be overridden from the settings file below; the timeout
    // is 500 ms.
    Plc->setPort(QStringLiteral("502"));
    Plc->setProto(QStringLiteral("tcp"));
    Plc->setTimeOut(500);
    // A PLC behind a port other than 502 (a simulator on a test machine) is named in the settings file.
    bool ok = false;
    const int port = ::IniFile::toInteger(IniFile->readString(SettingsKeys::SectionPlc, SettingsKeys::KeyPort), &ok);
    // Only a whole number from 1 to 65535 is used. For example, "5020" sets both the link and the
    // client; "0", "70000", an empty value or text leave the client on 502.
    if (ok && port > 0 && port <= 0xFFFF) {
        PlcLink->setPort(quint16(port));
        Plc->setPort(QString::number(port));
    }
    connect(PlcLink, &::PlcLink::captionChanged, this, &TMainForm::PlcChangeState);
    connect(PlcLink, &::PlcLink::memoLine, this, &TMainForm::addMemoLine);
    // The PlcOk lamp lights while the link reports a working PLC handle.
    connect(PlcLink, &::PlcLink::handlePlcChanged, PlcOk, &TAbra::setActive);
    connect(cxDBTextEdit1, &DBEdit::editValueChanged, this, &TMainForm::cxDBTextEdit1PropertiesEditValueChanged);
    connect(cxDBSpinEdit1, &DBSpinEdit::editValueChanged, this, &TMainForm::cxDBSpinEdit1PropertiesEditValueChanged);
    connect(cxDBSpinEdit2, &DBSpinEdit::editValueChanged, this, &TMainForm::cxDBSpinEdit2PropertiesEditValueChanged);
}

void TMainForm::setUpPlacementStore()
{
    // Runs after every page is built, because its getters and setters reach the three columns
    // through RaceColumns. Each key stores the column's current width.
    FormStorage1 = std::make_unique<FormStorage>(this, FormStorage::defaultFileName(), T::PlacementSection);
    const struct
    {
        QString key;
        QWidget *column;
    } columns[] = {{T::KeyCsuszokWidth, CsuszokPanel},
                   {T::KeyRangsor1Width, Rangsor1Panel},
                   {T::KeyRangsor2Width, Rangsor2Panel}};
    for (const auto &c : columns) {
        QWidget *column = c.column;
        FormStorage1->addInt(
            c.key, [this, column] { return RaceColumns->extent(column); },
            [this, column](int width) { RaceColumns->setExtent(column, width); });
    }
}

void TMainForm::FormActivate()
{
    // event() calls this on every activation, and showEvent queues one more call; only the first
    // call does anything.
    if (!m_firstActivation)
        return;
    m_firstActivation = false;
    // The order matters. The blocking database start-up reports each step on the status line. Held
    // runs are recovered only once the database is open. The timer starts last, so the cycle never
    // ticks against unopened tables. The status line is then cleared.
    Cycle->resetZeroWait();
    DatabaseStartup(Data, IniFile, [this](const QString &text) { showStatus(text); }).run();
    Cycle->recorder()->recover(); // runs an earlier process could not store
    Pages->setCurrentIndex(0);
    ToolButton1->setFocus(); // the race page starts at "Nevezés" (its tool bar is laid out by now)
    Version->setText(VersionText());
    if (Scoreboard)
        Scoreboard->show();
    Timer1->start();
    showStatus(QString());
}

void TMainForm::attachScoreboard(TTVForm *board)
{
    // The scoreboard is optional. Every use of Scoreboard checks it first, and its appearance
    // settings go into Panel3 only once a board is attached.
    board->bind(Data, IniFile);
    connect(board, &TTVForm::memoLine, this, &TMainForm::addMemoLine);
    Scoreboard = board;
    Panel3->layout()->addWidget(named(new AppearancePanel(board, IniFile, Panel3), QStringLiteral("Appearance")));
}

void TMainForm::startWebScreens()
{
    // WebScreens needs Registers and PlcLink, so this must be called after the constructor. Its
    // settings group goes into the extras column before the screens start.
    Web = new WebScreens(Data, Registers, PlcLink, IniFile, this);
    Web->setObjectName(QStringLiteral("Web"));
    connect(Web, &WebScreens::memoLine, this, &TMainForm::addMemoLine);
    addSettingsGroup(new WebSettingsGroup(Web));
    Web->start();
}

// Runs only from closeEvent, once the recorder has allowed the close.
void TMainForm::FormCloseQuery()
{
    // Typing not yet confirmed in the settings edits is part of the row that is stored now.
    commitPendingEdits(this);
    postSettings();
    Timer1->stop();
    // Replies and timer messages already queued are handled before and after the socket goes.
    pumpMessages();
    PlcLink->shutdown();
    pumpMessages();
    // A failure to store the window placement does not stop the close; it only becomes a memo
    // line.
    if (!FormStorage1->formClosing())
        addMemoLine(FormStorage1->errorString());
}

void TMainForm::pumpMessages()
{
    // Fifty rounds with a 1 ms sleep give queued replies and timer events at least about 50 ms to
    // be handled.
    for (int i = 0; i < 50; ++i) {
        QThread::msleep(1);
        QCoreApplication::processEvents();
    }
}

void TMainForm::Connect()
{
    PlcLink->Connect();
}

void TMainForm::PlcChangeState(const QString &caption)
{
    // The same caption also becomes Panel1's accessible description, through the connection made
    // in buildSettingsPage.
    Panel1->setCaption(caption);
}

void TMainForm::cxDBTextEdit1PropertiesEditValueChanged()
{
    postSettings();
}

void TMainForm::cxDBSpinEdit1PropertiesEditValueChanged()
{
    postSettings();
}

void TMainForm::cxDBSpinEdit2PropertiesEditValueChanged()
{
    postSettings();
}

void TMainForm::postSettings()
{
    // Only a row in edit mode is posted. A failed post leaves the table's error text in the memo
    // and is not retried here.
    if (Data->SettingsT->isEditing() && !Data->SettingsT->post())
        addMemoLine(Data->SettingsT->lastError());
}

void TMainForm::Timer1Timer()
{
    Cycle->Timer1Timer();
}

void TMainForm::VersenyVanBtnClick()
{
    // Reads the checked state after the switch, so true means race mode was just selected.
    Cycle->VersenyVanBtnClick(VersenyVanBtn->isChecked());
}

void TMainForm::OkBtn1Click()
{
    Cycle->OkBtn1Click();
}

void TMainForm::SpeedButton2Click()
{
    Cycle->SpeedButton2Click();
}

void TMainForm::CsuszokGridTitleClick(const QString &fieldName)
{
    // The participant grid has its own sorting entry; the runs grid uses the general one.
    GridSorting::CsuszokGridTitleClick(Data->CsuszokT, fieldName);
}

void TMainForm::CsuszasokGridTitleClick(const QString &fieldName)
{
    GridSorting::titleClick(Data->CsuszasT, fieldName);
}

void TMainForm::bindCycle()
{
    // The mirror must exist before the cycle that writes it. The three loops then tie each input
    // and output register to its field, and each lamp to the LED the cycle switches.
    Registers = new RegisterMirror(this);
    Cycle = new LaneCycle(Data, Plc, PlcLink, Registers, this);
    Cycle->setObjectName(QStringLiteral("Cycle"));
    Cycle->setTimer(Timer1);
    using In = RegisterMirror::Input;
    using Out = RegisterMirror::Output;
    using L = LaneCycle::Lamp;
    for (auto [input, field] : {std::pair{In::T1, T1}, {In::T2, T2}, {In::H1, H1}, {In::H2, H2}, {In::X1, X1}, {In::X2, X2}})
        RegisterFields::show(Registers, input, field);
    for (auto [output, field] : {std::pair{Out::Answer1, Answer1}, {Out::Answer2, Answer2}, {Out::Answer3, Answer3}})
        RegisterFields::show(Registers, output, field);
    for (auto [lamp, led] : {std::pair{L::PortOpen, PortOpen}, {L::Szirena1, Szirena1}, {L::PirosLampa1, PirosLampa1},
                             {L::ZoldLampa1, ZoldLampa1}, {L::Szirena2, Szirena2}, {L::PirosLampa2, PirosLampa2},
                             {L::ZoldLampa2, ZoldLampa2}})
        Cycle->attachLamp(lamp, led);
    connect(Cycle, &LaneCycle::memoLine, this, &TMainForm::addMemoLine);
    // Shows the scoreboard only if one is attached and hidden, so repeated requests do nothing
    // while it is visible.
    connect(Cycle, &LaneCycle::showScoreboard, this, [this] {
        if (Scoreboard && !Scoreboard->isVisible())
            Scoreboard->show();
    });
    connect(Cycle, &LaneCycle::errorStripChanged, this, [this](LaneCycle::Slide slide, const QString &caption) {
        // Only a scoreboard that is a TTVForm has the two error strips; the caption goes to the
        // red or the yellow strip by slide.
        if (auto *tv = qobject_cast<TTVForm *>(Scoreboard))
            (slide == LaneCycle::Slide::Red ? tv->PirosHibaPanel : tv->SargaHibaPanel)->setText(caption);
    });
    // Mouse, Space and an accessibility tool's toggle all switch the mode.
    connect(new ButtonSwitch(ModeButtons), &ButtonSwitch::switched, this, &TMainForm::VersenyVanBtnClick);
    connect(OkBtn1, &QToolButton::clicked, this, &TMainForm::OkBtn1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TMainForm::SpeedButton2Click);
    connect(CsuszokGrid, &DataGrid::titleClicked, this, &TMainForm::CsuszokGridTitleClick);
    connect(CsuszasokGrid, &DataGrid::titleClicked, this, &TMainForm::CsuszasokGridTitleClick);
    // Both notices go into the strip above the columns, the link banner first.
    addRaceNotice(new LinkBanner(PlcLink, Cycle));
    addRaceNotice(new HeldRunsNotice(Cycle->recorder()));
}

void TMainForm::bindRace()
{
    RaceParticipants = new Participants(Data, this, this);
    RaceParticipants->setObjectName(QStringLiteral("RaceParticipants"));
    RaceArchiver = new Archiver(Data, this, this);
    RaceArchiver->setObjectName(QStringLiteral("RaceArchiver"));
    connect(ToolButton1, &QToolButton::clicked, this, &TMainForm::ToolButton1Click);
    connect(ToolButton2, &QToolButton::clicked, this, &TMainForm::ToolButton2Click);
    connect(ToolButton8, &QToolButton::clicked, this, &TMainForm::ToolButton8Click);
    connect(ToolButton5, &QToolButton::clicked, this, &TMainForm::ToolButton5Click);
}

void TMainForm::ToolButton1Click()
{
    RaceParticipants->ToolButton1Click();
}

void TMainForm::ToolButton2Click()
{
    RaceParticipants->ToolButton2Click();
}

void TMainForm::ToolButton8Click()
{
    RaceParticipants->ToolButton8Click();
}

void TMainForm::ToolButton5Click()
{
    // Runs still held are offered to the database before the race is archived, so they are stored
    // with this race.
    Cycle->recorder()->retry(); // runs held until now belong to this race
    RaceArchiver->ToolButton5Click();
}

void TMainForm::CsuszokTBeforeInsert()
{
    // These handlers only forward to the participants and archiver objects; they are not connected
    // in this file.
    RaceParticipants->CsuszokTBeforeInsert();
}

void TMainForm::CsuszokTAfterInsert()
{
    RaceParticipants->CsuszokTAfterInsert();
}

void TMainForm::VersenyTAfterScroll()
{
    RaceArchiver->VersenyTAfterScroll();
}

void TMainForm::bindReport()
{
    RaceLists = new ResultsLists(Data, this, this);
    RaceLists->setObjectName(QStringLiteral("RaceLists"));
    connect(ToolButton4, &QToolButton::clicked, this, &TMainForm::ToolButton4Click);
    connect(ArchiveListButton, &QToolButton::clicked, this, &TMainForm::ArchiveListButtonClick);
}

void TMainForm::ToolButton4Click()
{
    RaceLists->showLive();
}

void TMainForm::ArchiveListButtonClick()
{
    RaceLists->showArchived();
}

void TMainForm::bindCorrections()
{
    RunCorrections = new Corrections(Data, this);
    RunCorrections->setObjectName(QStringLiteral("RunCorrections"));
    RunCorrections->setArmedQuery([this](const QString &slide) {
        // The slide is named by text, and any text other than Texts::SlideRed counts as the yellow
        // slide.
        return Cycle->armed(slide == Texts::SlideRed ? LaneCycle::Slide::Red : LaneCycle::Slide::Yellow);
    });
    Cycle->setDoubtfulHold([this](const QString &slide, int participant, const QDateTime &time) {
        // Before a run is stored, the cycle asks the corrections whether it is doubtful and should
        // be held.
        return RunCorrections->holdDoubtful(slide, participant, time);
    });
    connect(Cycle, &LaneCycle::runStored, RunCorrections, [this](LaneCycle::Slide slide, qint64 runId) {
        // Each stored run is reported to the corrections under the slide's text name, as the armed
        // query above expects.
        RunCorrections->runShown(slide == LaneCycle::Slide::Red ? Texts::SlideRed : Texts::SlideYellow, runId);
    });
    connect(RunCorrections, &Corrections::memoLine, this, &TMainForm::addMemoLine);
    // The corrections panel is appended below the runs grid, inside the same column.
    CsuszasokPanel->layout()->addWidget(new CorrectionsPanel(RunCorrections, Data, CsuszasokPanel));
    addRaceNotice(new DoubtfulNotice(RunCorrections));
    addSettingsGroup(new DoubtfulSettings(Data->SettingsS));
}

void TMainForm::bindBackups()
{
    // A backup is requested after every stored run, every correction and every archived race. The
    // second folder comes from the settings file; it may be empty. The backup panel shares Timer1.
    Backup = new Backups(Data->Connection, this);
    Backup->setObjectName(QStringLiteral("Backup"));
    Backup->setSecondFolder(IniFile->readString(SettingsKeys::SectionDatabase, SettingsKeys::KeyBackupFolder));
    connect(Backup, &Backups::memoLine, this, &TMainForm::addMemoLine);
    connect(Cycle, &LaneCycle::runStored, Backup, &Backups::request);
    connect(RunCorrections, &Corrections::corrected, Backup, &Backups::request);
    connect(RaceArchiver, &Archiver::archived, Backup, &Backups::request);
    auto *copies = new BackupPanel(Backup, Data, IniFile, Timer1);
    connect(copies, &BackupPanel::memoLine, this, &TMainForm::addMemoLine);
    addSettingsGroup(copies);
}

void TMainForm::addRaceNotice(QWidget *notice)
{
    notice->setParent(RaceNotices);
    RaceNotices->layout()->addWidget(notice);
}

void TMainForm::addSettingsGroup(QWidget *group)
{
    // The stretch is always the last item, so inserting at count − 1 keeps groups above it. For
    // example, with only the stretch, count is 1 and the group goes in at 0; the next group goes
    // in at 1, below the first.
    auto *column = static_cast<QVBoxLayout *>(SettingsExtras->layout());
    group->setParent(SettingsExtras);
    column->insertWidget(column->count() - 1, group); // above the closing stretch
    SettingsExtras->show();
}

void TMainForm::addMemoLine(const QString &line)
{
    Memo->appendPlainText(line);
}

void TMainForm::showStatus(const QString &text)
{
    Info->setText(text);
    // The accessible label is told about the change, so a screen reader reads the new text.
    AccessibleLabel::textChanged(Info);
    // The repaint happens only while the status line is visible; a hidden label would not be
    // painted anyway.
    if (Info->isVisible())
        Info->repaint(); // the sequence blocks the event loop; show the step now
    Q_EMIT statusShown(text);
}

bool TMainForm::event(QEvent *event)
{
    // The event is always passed on to QWidget after the start-up check.
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return QWidget::event(event);
}

void TMainForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show restores the stored placement and queues the start-up. Later shows, such
    // as after a minimise, do nothing here.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    if (!FormStorage1->formShown())
        addMemoLine(FormStorage1->errorString());
    // Not every platform activates a new window (offscreen, some window managers): the start-up
    // sequence runs once the window is on screen, at the latest.
    QMetaObject::invokeMethod(this, &TMainForm::FormActivate, Qt::QueuedConnection);
}

void TMainForm::closeOnSignal(int)
{
    // Closing on a signal installs the unattended dialogs before close() runs, and the flag set
    // here makes closeEvent choose the unattended paths.
    m_closingOnSignal = true;
    UnattendedDialogs::install();
    close();
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    // Runs the database has not taken: the operator decides, before anything stops.
    if (!Cycle->recorder()->mayClose(!m_closingOnSignal)) {
        event->ignore();
        return;
    }
    // The phase is set before FormCloseQuery posts the settings, so any write the report sees from
    // then on is attributed to the close.
    SettingsReport->setPhase(m_closingOnSignal ? SettingsWriteReport::Phase::ClosingUnattended
                                               : SettingsWriteReport::Phase::Closing);
    FormCloseQuery();
    event->accept();
    // Emitted only after the close is accepted and the link is shut down.
    Q_EMIT closed();
}
