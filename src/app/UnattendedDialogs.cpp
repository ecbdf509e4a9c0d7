/*
 * Answers every dialog request without showing anything: messages go to the error log, and
 * questions are logged with the answer No or Cancel. Other requests return a cancelled or empty
 * result. install() swaps one static instance in and remembers the dialogs it replaced.
 */
#include "UnattendedDialogs.h"

#include "ErrorLog.h"
#include "ShellTexts.h"

#include <QDialog>

namespace {

UnattendedDialogs g_unattended;
Dialogs *g_before = nullptr;
bool g_installed = false;

} // namespace

void UnattendedDialogs::install()
{
    // A second install() does nothing, so g_before keeps the dialogs that were in place before the
    // first install().
    if (g_installed)
        return;
    g_before = Dialogs::install(&g_unattended);
    g_installed = true;
}

void UnattendedDialogs::remove()
{
    if (!g_installed)
        return;
    // Dialogs installed after these ones are left in place; only this instance is swapped back
    // out.
    if (&Dialogs::instance() == &g_unattended)
        Dialogs::install(g_before);
    g_installed = false;
}

void UnattendedDialogs::message(const QString &text)
{
    ErrorLog::write(text);
}

bool UnattendedDialogs::question(const QString &text)
{
    ErrorLog::write(text + ShellTexts::UnattendedAnswerNo);
    return false;
}

Dialogs::Button UnattendedDialogs::yesNoCancel(const QString &title, const QString &text, Button)
{
    ErrorLog::write(title + QLatin1Char(' ') + text + ShellTexts::UnattendedAnswerCancel);
    return Button::Cancel;
}

Dialogs::FontChoice UnattendedDialogs::chooseFont(const QFont &font, const QColor &color)
{
    return {false, font, color};
}

Dialogs::ColorChoice UnattendedDialogs::chooseColor(const QColor &color)
{
    return {false, color};
}

int UnattendedDialogs::runModal(QDialog &)
{
    return QDialog::Rejected;
}

QString UnattendedDialogs::saveFileName(const QString &, const QString &, const QString &)
{
    return QString();
}

bool UnattendedDialogs::choosePrinter(QPrinter &)
{
    return false;
}

Dialogs::Choice UnattendedDialogs::confirmChoice(const ChoiceRequest &)
{
    return {};
}
