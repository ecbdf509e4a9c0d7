#pragma once

#include <QGroupBox>

class QLabel;
class WebScreens;

// The settings page's group for the web screens: the addresses at which the pages can be opened (one
// per network interface) and how many pages are connected now, or why nothing is served.
class WebSettingsGroup : public QGroupBox
{
    Q_OBJECT
public:
    explicit WebSettingsGroup(WebScreens *screens, QWidget *parent = nullptr);

    QLabel *Addresses;
    QLabel *Pages;

private:
    void refresh();
    void showPages();

    WebScreens *m_screens;
};
