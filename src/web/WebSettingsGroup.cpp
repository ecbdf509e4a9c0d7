/*
 * Shows the web screens' status in a settings group box: one selectable plain-text label for where
 * the pages can be opened and one for the number of connected pages. refresh() runs on
 * statusChanged and rebuilds both labels; showPages() runs on each page-count change and updates
 * only the second, without looking up network interfaces again.
 */
#include "WebSettingsGroup.h"

#include "WebScreens.h"
#include "WebServer.h"
#include "WebTexts.h"

#include <QLabel>
#include <QVBoxLayout>

WebSettingsGroup::WebSettingsGroup(WebScreens *screens, QWidget *parent)
    : QGroupBox(WebTexts::GroupTitle, parent), m_screens(screens)
{
    setObjectName(QStringLiteral("WebGroup"));
    setAccessibleName(WebTexts::GroupTitle);
    Addresses = new QLabel(this);
    Addresses->setObjectName(QStringLiteral("WebAddresses"));
    Addresses->setTextFormat(Qt::PlainText);
    Addresses->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Addresses->setWordWrap(true);
    Pages = new QLabel(this);
    Pages->setObjectName(QStringLiteral("WebPages"));
    Pages->setTextFormat(Qt::PlainText);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(2);
    layout->addWidget(Addresses);
    layout->addWidget(Pages);
    connect(screens, &WebScreens::statusChanged, this, &WebSettingsGroup::refresh);
    // Pages come and go often; the interfaces are looked up only when the server starts.
    connect(screens->server(), &WebServer::pageCountChanged, this, &WebSettingsGroup::showPages);
    refresh();
}

void WebSettingsGroup::refresh()
{
    QString text;
    // Disabled wins over not running, and the address list only appears, under its heading line,
    // while the server listens.
    if (!m_screens->isEnabled())
        text = WebTexts::Disabled;
    else if (!m_screens->isRunning())
        text = WebTexts::NotRunning;
    else
        text = QStringList{WebTexts::OpenAt, m_screens->addresses().join(QLatin1Char('\n'))}.join(QLatin1Char('\n'));
    Addresses->setText(text);
    Addresses->setAccessibleName(text);
    showPages();
}

void WebSettingsGroup::showPages()
{
    const QString pages = WebTexts::PagesConnected.arg(m_screens->pageCount());
    Pages->setText(pages);
    Pages->setAccessibleName(pages);
    // The page count is shown only while the server runs, since no pages can connect otherwise.
    Pages->setVisible(m_screens->isRunning());
}
