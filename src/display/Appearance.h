#pragma once

#include <QWidget>

class IniFile;
class QGroupBox;
class QToolButton;
class TTVForm;

// The settings page's scoreboard appearance buttons (the contents of the main window's Panel3):
// one group picks each element's font, one the colour of its characters, one its background, and
// "Háttér" the colour of the whole scoreboard. Every choice goes through the dialog seam, preset
// with the current value, and shows on the scoreboard at once; a cancelled dialog changes nothing.
// The element styles persist with the scoreboard's stored layout; the window colour is written to
// "HÁTTÉR" under "COLOR" of the settings file as soon as it is chosen.
class AppearancePanel : public QWidget
{
    Q_OBJECT
public:
    // `board` and `settings` (the main window's settings-file object) must outlive the panel.
    AppearancePanel(TTVForm *board, IniFile *settings, QWidget *parent = nullptr);

    QGroupBox *GroupBox4; // "Karakterkészlet"
    QGroupBox *GroupBox6; // "Karakterszín"
    QGroupBox *GroupBox5; // "HáttérSzín"

    // The buttons' handlers, named after the buttons (SpeedButton2 is a lane control elsewhere).
    void SpeedButton1Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void SpeedButton6Click();
    void SpeedButton7Click();
    void SpeedButton8Click();
    void SpeedButton9Click();
    void SpeedButton10Click();
    void SpeedButton11Click();
    void SpeedButton12Click();
    void SpeedButton13Click();
    void SpeedButton14Click();
    void SpeedButton15Click();
    void SpeedButton16Click();
    void SpeedButton17Click();
    void SpeedButton18Click();
    void SpeedButton19Click();
    void SpeedButton20Click();
    void SpeedButton21Click();
    void SpeedButton22Click();
    void SpeedButton23Click();
    void SpeedButton24Click();
    void SpeedButton25Click();
    void SpeedButton26Click();

    // The three edits behind the buttons, for one element of the scoreboard.
    void chooseFont(QWidget *element);
    void chooseFontColor(QWidget *element);
    void chooseBackground(QWidget *element);
    // The whole scoreboard's colour; written to the settings file at once.
    void chooseWindowColor();

private:
    QToolButton *addButton(QGroupBox *group, const char *name, const QString &caption, int top,
                           void (AppearancePanel::*handler)());

    TTVForm *m_board;
    IniFile *m_settings;
};
