#pragma once

#include "Abrak.h"
#include "CaptionPanel.h"
#include "DBControls.h"
#include "DataGrid.h"
#include "FormStorage.h"
#include "IniFile.h"
#include "PlcLink.h"
#include "StationData.h"
#include "TraModBusTCPClient.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

class DockPanel;
class SplitterBar;
class TTVForm;
class LaneCycle;
class RegisterMirror;
class Archiver;
class Participants;
class ResultsLists;
class WebScreens;
class SettingsWriteReport;
class Corrections;
class Backups;


// The station's main window: it owns the data (StationData), the settings file, the two timers and
// the PLC client, lays out the race, archive and settings pages with every control under its
// station name, and runs the start-up sequence on its first activation and the close sequence when
// it closes. It is the switchboard, not the brain: each handler is a short call into the class that
// owns the behaviour (the data store, the PLC link, the lane cycle, the race and display classes).
//
// Every control is a public member named as the station's windows name it, with the same object
// name and an accessible name (its caption, or its object name when it has none).
class TMainForm : public QWidget
{
    Q_OBJECT
public:
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    // Creates the settings-file object beside the executable (called by the constructor).
    void FormCreate();
    // The start-up sequence; runs on the first activation only, later calls return at once.
    void FormActivate();
    // The close sequence; never refuses (runs not yet stored are asked about before it, in closeEvent).
    void FormCloseQuery();
    // A close that nobody may be asked about (SIGTERM, SIGINT): no message box waits, runs not yet
    // stored stay in their journal for the next start.
    void closeOnSignal(int signalNumber);
    bool startupDone() const { return !m_firstActivation; }

    // The PLC link: closes what is open and connects to the current Settings row's Ip (the link reads
    // it where the cycle told it to).
    void Connect();
    // State caption of the settings page (the caption of Panel1).
    void PlcChangeState(const QString &caption);
    void cxDBTextEdit1PropertiesEditValueChanged();
    void cxDBSpinEdit1PropertiesEditValueChanged();
    void cxDBSpinEdit2PropertiesEditValueChanged();
    bool HandlePLC() const { return PlcLink->HandlePLC(); }
    // The cycle's tick and the lane cycle's handlers (src/timing; the cycle takes the PLC's replies
    // itself).
    void Timer1Timer();
    void VersenyVanBtnClick();
    void OkBtn1Click();
    void SpeedButton2Click();
    // Title clicks: the participants grid sorts the participants, the runs grid its own rows; the
    // ranking grids keep best time first and take no title clicks.
    void CsuszokGridTitleClick(const QString &fieldName);
    void CsuszasokGridTitleClick(const QString &fieldName);
    // Participants and archiving (src/race). Those classes connect the insert events of CsuszokT and
    // the after-scroll events of VersenyT and SettingsT themselves; these are the same handlers.
    void ToolButton1Click();
    void ToolButton2Click();
    void ToolButton8Click();
    void ToolButton5Click();
    void CsuszokTBeforeInsert();
    void CsuszokTAfterInsert();
    void VersenyTAfterScroll();
    // Results lists (src/report): "Lista" of the race page and of the archive page.
    void ToolButton4Click();
    void ArchiveListButtonClick();

    // Puts a notice below the race page's tool bar (under those added before it).
    void addRaceNotice(QWidget *notice);
    // Puts a group of further settings into the SettingsExtras column (under those added before it).
    void addSettingsGroup(QWidget *group);

    // Appends one line at the end of the event memo (it keeps the newest MemoLineLimit lines).
    void addMemoLine(const QString &line);
    // Shows a text in the status line (and offers it through statusShown).
    void showStatus(const QString &text);

    static constexpr int MemoLineLimit = 5000;

    // Data, settings file, timers, PLC.
    StationData *const Data;
    ::IniFile *IniFile = nullptr;
    std::unique_ptr<FormStorage> FormStorage1;
    QTimer *const Timer1;
    TraModBusTCPClient *const Plc;
    ::PlcLink *const PlcLink;
    QTimer *const TimeOutTimer; // the link's reply watchdog
    // The scoreboard window, shown at the end of the start-up sequence (set by the program entry).
    QWidget *Scoreboard = nullptr;
    // Binds the scoreboard to this window's data and settings file, makes it the Scoreboard and puts
    // its appearance buttons into Panel3.
    void attachScoreboard(TTVForm *board);
    // The web screens (pages for browsers on the network), started by the program entry: the [WEB]
    // section of the settings file, a group on the settings page, failures in the event memo.
    WebScreens *Web = nullptr;
    void startWebScreens();
    // The register mirror shown in T1..X2 and Answer1..Answer3, and the lane cycle (zero-wait flags
    // NullaraVar1/NullaraVar2 and ReadPlc live there).
    RegisterMirror *Registers = nullptr;
    LaneCycle *Cycle = nullptr;
    // The participants rules and archiving.
    Participants *RaceParticipants = nullptr;
    Archiver *RaceArchiver = nullptr;
    // The results lists, their print preview and files.
    ResultsLists *RaceLists = nullptr;
    // Failed writes of the settings file: memo and error-log lines (one box when closing).
    SettingsWriteReport *SettingsReport = nullptr;
    // Corrections of runs and doubtful times, and the database's copies.
    Corrections *RunCorrections = nullptr;
    Backups *Backup = nullptr;

    // Window.
    QLabel *Info;
    QTabWidget *Pages;
    QWidget *TabSheet1;
    QWidget *TabSheet2;
    QWidget *TabSheet5;

    // Race page: tool bar.
    QToolBar *ToolBar1;
    QToolButton *ToolButton1;
    QToolButton *ToolButton2;
    QToolButton *ToolButton8;
    QToolButton *ToolButton4;
    QToolButton *ToolButton5;
    QWidget *ToolButton3;
    QToolButton *VersenyVanBtn;
    QToolButton *ToolButton7;
    QWidget *ToolButton6;
    QButtonGroup *ModeButtons;
    // Notices between the tool bar and the columns (link warnings, runs not yet stored, doubtful
    // times); each notice hides itself when it has nothing to say.
    QWidget *RaceNotices;

    // Race page: participants, the two slide columns, the runs.
    DockPanel *RaceColumns; // the four columns below the tool bar
    QWidget *CsuszokPanel;
    DataGrid *CsuszokGrid;
    SplitterBar *Splitter1;
    QWidget *Rangsor1Panel;
    QFrame *Panel4;
    DBLookupCombo *Rajtszam1;
    QToolButton *OkBtn1;
    DBText *Ido1;
    QFrame *Panel6;
    TLed *Szirena1;
    TLed *PirosLampa1;
    TLed *ZoldLampa1;
    DBText *DBText1;
    DataGrid *RxDBGrid1;
    SplitterBar *Splitter2;
    QWidget *Rangsor2Panel;
    QFrame *Panel5;
    DBLookupCombo *Rajtszam2;
    QToolButton *SpeedButton2;
    DBText *Ido2;
    QFrame *Panel7;
    TLed *Szirena2;
    TLed *PirosLampa2;
    TLed *ZoldLampa2;
    DBText *DBText2;
    DataGrid *RxDBGrid3;
    SplitterBar *Splitter3;
    QWidget *CsuszasokPanel;
    DataGrid *CsuszasokGrid;

    // Archive page.
    DataGrid *VersenyGrid;
    DataGrid *RxDBGrid2;
    QToolBar *ToolBar2; // above the archive's grids
    QToolButton *ArchiveListButton;

    // Settings page.
    CaptionPanel *Panel1;
    QFrame *Panel2;
    QLabel *VersionLabel;
    QLabel *Version;
    QGroupBox *GroupBox1;
    DBEdit *cxDBTextEdit1;
    DBSpinEdit *cxDBSpinEdit1;
    DBSpinEdit *cxDBSpinEdit2;
    TLed *PortOpen;
    TLed *PlcOk;
    QLabel *Label16;
    QGroupBox *GroupBox2;
    QLineEdit *T1;
    QLineEdit *T2;
    QLineEdit *H1;
    QLineEdit *H2;
    QLineEdit *X1;
    QLineEdit *X2;
    QGroupBox *GroupBox3;
    QSpinBox *Answer1;
    QSpinBox *Answer2;
    QSpinBox *Answer3;
    QWidget *Panel3; // the scoreboard appearance buttons go into its layout
    QWidget *SettingsExtras; // a column of further settings groups, between Panel3 and the memo
    QPlainTextEdit *Memo;

Q_SIGNALS:
    // Every text the status line shows, in order (an empty text when the start-up ends).
    void statusShown(const QString &text);
    // The window has closed: the program entry ends the event loop on it.
    void closed();

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *buildRacePage();
    QWidget *buildSlideColumn(int slide);
    QWidget *buildArchivePage();
    QWidget *buildSettingsPage();
    QGroupBox *buildModbusGroup();
    QGroupBox *buildRegisterGroup(const QString &name, const QString &title, int height,
                                  const QList<std::pair<QString, QWidget *>> &rows);
    void bindPlc();
    void bindCycle();
    void bindRace();
    void bindReport();
    void setUpPlacementStore();
    void bindCorrections();
    void bindBackups();
    void postSettings();
    void pumpMessages();

    bool m_firstActivation = true;
    bool m_shownOnce = false;
    bool m_closingOnSignal = false;
};

// The one main window of the process (null before it exists and after it is gone).
extern TMainForm *MainForm;
