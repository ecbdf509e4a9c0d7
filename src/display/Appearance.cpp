/*
 * Builds the appearance panel's three button groups and turns each click into one dialog-driven
 * edit of the scoreboard. The constructor places 25 flat tool buttons at fixed pixel positions and
 * connects each one to its own handler. Each handler passes one scoreboard element to chooseFont,
 * chooseFontColor or chooseBackground, or calls chooseWindowColor. Those four read the current
 * value from the board, preset the dialog with it, return if the dialog is cancelled, and
 * otherwise write the result back through the board's setters. Only the window colour is also
 * written to the settings file here.
 */
#include "Appearance.h"
#include "SettingsKeys.h"

#include "DBControls.h"
#include "DataGrid.h"
#include "Dialogs.h"
#include "FormStorage.h"
#include "IniFile.h"
#include "ScoreboardTexts.h"
#include "TColor.h"
#include "TVFrm.h"

#include <QGroupBox>
#include <QToolButton>

namespace {

namespace T = ScoreboardTexts;

// Wide enough for the two upper groups side by side: the second starts at 103 and is 97 wide, so
// it ends at 200, leaving an 8-pixel margin.
constexpr int kPanelWidth = 208;
constexpr int kGroupWidth = 97;
// A button 89 wide starting at 4 ends at 93, so it leaves 4 pixels on each side of a 97-wide
// group.
constexpr int kButtonLeft = 4;
constexpr QSize kButtonSize(89, 20);

// The group is a child of parent, so Qt deletes it with the panel.
QGroupBox *makeGroup(QWidget *parent, const char *name, const QString &caption, const QRect &geometry)
{
    auto *group = new QGroupBox(caption, parent);
    group->setObjectName(QLatin1String(name));
    group->setGeometry(geometry);
    return group;
}

// A colour chosen in a dialog as a colour value. Confirming the colour that was offered keeps the
// value as it was, so a system colour such as the window-text colour stays a system colour.
qint32 chosenValue(const QColor &chosen, qint32 offered)
{
    // Comparing after resolving the offered value also keeps it when the user picks a colour that
    // merely looks the same as the resolved offer. Any other colour becomes the plain value from
    // TColor::fromQColor.
    return chosen == TColor::toQColor(offered) ? offered : TColor::fromQColor(chosen);
}

} // namespace

AppearancePanel::AppearancePanel(TTVForm *board, IniFile *settings, QWidget *parent)
    : QWidget(parent)
    , GroupBox4(makeGroup(this, "GroupBox4", T::GroupFont, QRect(4, 4, kGroupWidth, 181)))
    , GroupBox6(makeGroup(this, "GroupBox6", T::GroupFontColor, QRect(103, 4, kGroupWidth, 181)))
    , GroupBox5(makeGroup(this, "GroupBox5", T::GroupBackground, QRect(5, 185, kGroupWidth, 209)))
    , m_board(board)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("AppearancePanel"));
    // The captions are sized for the station's Tahoma 11 pixels; a larger font would not fit.
    setFont(FontValue().toQFont());
    // The background group starts at 185 and is 209 tall, so it ends at 394; 4 more pixels of
    // margin give a minimum height of 398.
    setMinimumSize(kPanelWidth, 185 + 209 + 4);

    // Rows are 20 apart and the buttons are 20 tall, so they touch. The yellow rows start at 95,
    // not 93, which leaves a 2-pixel gap after the red ones.
    addButton(GroupBox4, "SpeedButton3", T::RedStartNumber, 13, &AppearancePanel::SpeedButton3Click);
    addButton(GroupBox4, "SpeedButton4", T::RedTime, 33, &AppearancePanel::SpeedButton4Click);
    addButton(GroupBox4, "SpeedButton5", T::RedList, 53, &AppearancePanel::SpeedButton5Click);
    addButton(GroupBox4, "SpeedButton6", T::RedError, 73, &AppearancePanel::SpeedButton6Click);
    addButton(GroupBox4, "SpeedButton7", T::YellowStartNumber, 95, &AppearancePanel::SpeedButton7Click);
    addButton(GroupBox4, "SpeedButton8", T::YellowTime, 115, &AppearancePanel::SpeedButton8Click);
    // Each button is paired with its handler by pointer, so a name out of numeric order changes
    // nothing; only the top value sets where the button appears.
    addButton(GroupBox4, "SpeedButton10", T::YellowList, 135, &AppearancePanel::SpeedButton10Click);
    addButton(GroupBox4, "SpeedButton9", T::YellowError, 155, &AppearancePanel::SpeedButton9Click);

    addButton(GroupBox6, "SpeedButton1", T::RedStartNumber, 13, &AppearancePanel::SpeedButton1Click);
    addButton(GroupBox6, "SpeedButton20", T::RedTime, 33, &AppearancePanel::SpeedButton20Click);
    addButton(GroupBox6, "SpeedButton21", T::RedList, 53, &AppearancePanel::SpeedButton21Click);
    addButton(GroupBox6, "SpeedButton22", T::RedError, 73, &AppearancePanel::SpeedButton22Click);
    addButton(GroupBox6, "SpeedButton23", T::YellowStartNumber, 95, &AppearancePanel::SpeedButton23Click);
    addButton(GroupBox6, "SpeedButton24", T::YellowTime, 115, &AppearancePanel::SpeedButton24Click);
    addButton(GroupBox6, "SpeedButton26", T::YellowList, 135, &AppearancePanel::SpeedButton26Click);
    addButton(GroupBox6, "SpeedButton25", T::YellowError, 155, &AppearancePanel::SpeedButton25Click);

    // This group's rows start at 20, and the yellow rows start 4 pixels after the red ones. The
    // ninth button sits at 184 and ends at 204, inside the group's 209.
    addButton(GroupBox5, "SpeedButton11", T::RedStartNumber, 20, &AppearancePanel::SpeedButton11Click);
    addButton(GroupBox5, "SpeedButton12", T::RedTime, 40, &AppearancePanel::SpeedButton12Click);
    addButton(GroupBox5, "SpeedButton13", T::RedList, 60, &AppearancePanel::SpeedButton13Click);
    addButton(GroupBox5, "SpeedButton14", T::RedError, 80, &AppearancePanel::SpeedButton14Click);
    addButton(GroupBox5, "SpeedButton15", T::YellowStartNumber, 104, &AppearancePanel::SpeedButton15Click);
    addButton(GroupBox5, "SpeedButton16", T::YellowTime, 124, &AppearancePanel::SpeedButton16Click);
    addButton(GroupBox5, "SpeedButton18", T::YellowList, 144, &AppearancePanel::SpeedButton18Click);
    addButton(GroupBox5, "SpeedButton17", T::YellowError, 164, &AppearancePanel::SpeedButton17Click);
    addButton(GroupBox5, "SpeedButton19", T::WindowBackground, 184, &AppearancePanel::SpeedButton19Click);
}

// The group owns the button. The panel is the connection's context, so the connection ends when
// the panel is destroyed.
QToolButton *AppearancePanel::addButton(QGroupBox *group, const char *name, const QString &caption, int top,
                                        void (AppearancePanel::*handler)())
{
    auto *button = new QToolButton(group);
    button->setObjectName(QLatin1String(name));
    button->setText(caption);
    button->setAutoRaise(true); // flat until the mouse is over it, like the design's speed buttons
    button->setGeometry(QRect(QPoint(kButtonLeft, top), kButtonSize));
    // clicked carries a bool, which the argument-less handler simply ignores.
    connect(button, &QToolButton::clicked, this, handler);
    return button;
}

// The dialog opens with the element's current font and character colour. Both come back together
// as one new FontValue.
void AppearancePanel::chooseFont(QWidget *element)
{
    const FontValue current = m_board->elementFont(element);
    const Dialogs::FontChoice choice = Dialogs::instance().chooseFont(current.toQFont(), current.toQColor());
    // Cancelling leaves the stored font as it was, so nothing is re-applied.
    if (!choice.accepted)
        return;
    // Every attribute comes back from the dialog, the colour of the characters included; what a
    // dialog font cannot carry (character set, orientation) stays as it was.
    m_board->setElementFont(element, FontValue::fromQFont(choice.font, chosenValue(choice.color, current.color),
                                                          FormStorage::screenPixelsPerInch(), current));
}

// Only the colour field of a copy of the font changes. The face, size and style go back to the
// board exactly as they were read.
void AppearancePanel::chooseFontColor(QWidget *element)
{
    FontValue font = m_board->elementFont(element);
    const Dialogs::ColorChoice choice = Dialogs::instance().chooseColor(font.toQColor());
    if (!choice.accepted)
        return;
    // If the offered colour is confirmed, chosenValue returns it unchanged. setElementFont then
    // sees an equal font and returns without restyling.
    font.color = chosenValue(choice.color, font.color);
    m_board->setElementFont(element, font);
}

// For a widget that has no stored style, elementColor returns a default, and setElementColor
// ignores the write.
void AppearancePanel::chooseBackground(QWidget *element)
{
    const qint32 current = m_board->elementColor(element);
    const Dialogs::ColorChoice choice = Dialogs::instance().chooseColor(TColor::toQColor(current));
    if (choice.accepted)
        m_board->setElementColor(element, chosenValue(choice.color, current));
}

void AppearancePanel::chooseWindowColor()
{
    const qint32 current = m_board->color();
    const Dialogs::ColorChoice choice = Dialogs::instance().chooseColor(TColor::toQColor(current));
    if (!choice.accepted)
        return;
    const qint32 color = chosenValue(choice.color, current);
    // setColor returns early when the colour is unchanged. The settings file is still written
    // below either way.
    m_board->setColor(color);
    // Written at once: the colour survives even when the scoreboard never closes normally. When the
    // file cannot be written the colour still stays on the scoreboard for this run.
    if (!m_settings->writeInteger(SettingsKeys::SectionColor, SettingsKeys::KeyBackground, color)
        && !IniFile::hasWriteReporter())
        Dialogs::instance().message(m_settings->errorString());
}

// Karakterkészlet: the whole font of an element.
void AppearancePanel::SpeedButton3Click() { chooseFont(m_board->PirosRajtszam); }
// Same order as the buttons in every group: red start number, time, list, error, then the same
// four for yellow.
void AppearancePanel::SpeedButton4Click() { chooseFont(m_board->PirosIdo); }
void AppearancePanel::SpeedButton5Click() { chooseFont(m_board->PirosRangsor1); }
void AppearancePanel::SpeedButton6Click() { chooseFont(m_board->PirosHibaPanel); }
void AppearancePanel::SpeedButton7Click() { chooseFont(m_board->SargaRajtszam); }
void AppearancePanel::SpeedButton8Click() { chooseFont(m_board->SargaIdo); }
void AppearancePanel::SpeedButton10Click() { chooseFont(m_board->SargaRangsor2); }
void AppearancePanel::SpeedButton9Click() { chooseFont(m_board->SargaHibaPanel); }

// Karakterszín: the colour of an element's characters.
void AppearancePanel::SpeedButton1Click() { chooseFontColor(m_board->PirosRajtszam); }
// These keep each element's font and change only its character colour.
void AppearancePanel::SpeedButton20Click() { chooseFontColor(m_board->PirosIdo); }
void AppearancePanel::SpeedButton21Click() { chooseFontColor(m_board->PirosRangsor1); }
void AppearancePanel::SpeedButton22Click() { chooseFontColor(m_board->PirosHibaPanel); }
void AppearancePanel::SpeedButton23Click() { chooseFontColor(m_board->SargaRajtszam); }
void AppearancePanel::SpeedButton24Click() { chooseFontColor(m_board->SargaIdo); }
void AppearancePanel::SpeedButton26Click() { chooseFontColor(m_board->SargaRangsor2); }
void AppearancePanel::SpeedButton25Click() { chooseFontColor(m_board->SargaHibaPanel); }

// HáttérSzín: an element's background, and the scoreboard's own colour.
void AppearancePanel::SpeedButton11Click() { chooseBackground(m_board->PirosRajtszam); }
// Each of these changes one element's background through the board's style table.
void AppearancePanel::SpeedButton12Click() { chooseBackground(m_board->PirosIdo); }
void AppearancePanel::SpeedButton13Click() { chooseBackground(m_board->PirosRangsor1); }
void AppearancePanel::SpeedButton14Click() { chooseBackground(m_board->PirosHibaPanel); }
void AppearancePanel::SpeedButton15Click() { chooseBackground(m_board->SargaRajtszam); }
void AppearancePanel::SpeedButton16Click() { chooseBackground(m_board->SargaIdo); }
void AppearancePanel::SpeedButton18Click() { chooseBackground(m_board->SargaRangsor2); }
void AppearancePanel::SpeedButton17Click() { chooseBackground(m_board->SargaHibaPanel); }
// The ninth background button edits the whole window rather than an element, and it is the only
// choice written to the settings file at once.
void AppearancePanel::SpeedButton19Click() { chooseWindowColor(); }
