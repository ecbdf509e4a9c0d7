#pragma once

#include "FontValue.h"
#include "ScoreText.h"

#include <QHash>
#include <QWidget>

#include <memory>

class DataGrid;
class DataSource;
class DockPanel;
class FormStorage;
class IniFile;
class QLabel;
class SplitterBar;
class StationData;

// The spectator scoreboard: a second top-level window, meant for a large screen facing the
// audience, showing for each slide the start number of the runner on it, the slide's last time, its
// ranking and an error strip. It owns no data: the elements are bound to the main window's
// current-runner records and ranking queries and follow them at once.
//
// Layout: the red half on top, the yellow half below it, the picture at the bottom. The red half
// is (client height - picture height) / 2 rounded down, the yellow half takes the rest (so the odd
// pixel). Inside a half, the error strip keeps its height, the start number and the ranking keep
// their widths and the time takes what is left; six splitter bars change those sizes.
//
// The layout, the fonts and the colours of the eight elements live in section "TTVForm" of the
// settings file beside the executable: restored when the window is first shown, saved when it is
// closed (which only hides it) and when it is destroyed after being shown.
// The window colour comes from "HÁTTÉR" under "COLOR" of the same file on every show and activation.
class TTVForm : public QWidget
{
    Q_OBJECT
public:
    // The picture at the bottom is this high; the halves share what is above it.
    static constexpr int LogoHeight = 73;

    explicit TTVForm(QWidget *parent = nullptr);
    ~TTVForm() override;

    // Binds the elements to the main window's records and queries and reads the window colour
    // from `settings` (the main window's settings-file object; it must outlive this window).
    void bind(StationData *data, IniFile *settings);
    void bind(DataSource *mem1, DataSource *mem2, DataSource *rangsor1, DataSource *rangsor2);
    void setSettingsFile(IniFile *settings);

    // The eight elements the operator styles, red first: start number, time, ranking, error strip.
    QList<QWidget *> elements() const;
    // Font (colour of the characters included) and background colour of one of the elements.
    FontValue elementFont(const QWidget *element) const;
    void setElementFont(QWidget *element, const FontValue &font);
    qint32 elementColor(const QWidget *element) const;
    void setElementColor(QWidget *element, qint32 color);
    // The window colour, which shows in the gaps between the elements.
    qint32 color() const { return m_color; }
    void setColor(qint32 color);

    FormStorage *formStorage() const { return m_storage.get(); }

    // Handlers of the window's own events; public so the station and tests can name them.
    void FormResize();
    void FormActivate();

Q_SIGNALS:
    // A line for the station's event memo (stored layout values that could not be read).
    void memoLine(const QString &line);

public:

    DockPanel *PirosPanel;
    QLabel *PirosHibaPanel;
    SplitterBar *Splitter2;
    DockPanel *Panel3;
    ScoreText *PirosRajtszam;
    SplitterBar *Splitter5;
    ScoreText *PirosIdo;
    SplitterBar *Splitter1;
    DataGrid *PirosRangsor1;

    DockPanel *SargaPanel;
    QLabel *SargaHibaPanel;
    SplitterBar *Splitter4;
    DockPanel *Panel4;
    ScoreText *SargaRajtszam;
    SplitterBar *Splitter3;
    ScoreText *SargaIdo;
    SplitterBar *Splitter6;
    DataGrid *SargaRangsor2;

    QLabel *Logo;

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Style
    {
        FontValue font;
        qint32 color;
    };

    void buildHalf(DockPanel *half, QLabel *strip, int stripHeight, SplitterBar *&stripBar, DockPanel *row,
                   ScoreText *startNumber, int startWidth, SplitterBar *&startBar, ScoreText *time,
                   SplitterBar *&rankingBar, DataGrid *ranking);
    void FormCreate();
    void splitHeight();
    void applyStyle(QWidget *element);
    void applyStoredColor(); // "HÁTTÉR" of the settings file, on every show and activation
    void registerStoredLayout();
    void reportLater(const QString &message);

    QHash<const QWidget *, Style> m_styles;
    qint32 m_color;
    std::unique_ptr<FormStorage> m_storage;
    IniFile *m_settings = nullptr;
};
