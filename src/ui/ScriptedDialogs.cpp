#include "ScriptedDialogs.h"

#include <QDialog>
#include <QtGlobal>

ScriptedDialogs::ScriptedDialogs()
    : m_previous(Dialogs::install(this))
{
}

ScriptedDialogs::~ScriptedDialogs()
{
    Dialogs::install(m_previous);
}

QStringList ScriptedDialogs::texts() const
{
    QStringList result;
    for (const Call &call : m_calls)
        result.append(call.text);
    return result;
}

void ScriptedDialogs::clear()
{
    m_calls.clear();
    m_choiceRequests.clear();
    m_answers.clear();
    m_unexpected.clear();
}

// Answers are used strictly in queue order. A front answer of the wrong type is neither skipped
// nor removed, so a queued bool followed by a yesNoCancel() call stays in place for the next
// question().
template<typename T>
bool ScriptedDialogs::take(const QString &what, T *answer)
{
    if (m_answers.isEmpty() || !std::holds_alternative<T>(m_answers.constFirst())) {
        m_unexpected.append(what);
        qWarning("ScriptedDialogs: no answer queued for %s", qPrintable(what));
        return false;
    }
    *answer = std::get<T>(m_answers.takeFirst());
    return true;
}

void ScriptedDialogs::message(const QString &text)
{
    // A message needs no answer, so nothing is queued or taken for it.
    m_calls.append({Kind::Message, QString(), text, Button::Ok, {}, {}});
}

bool ScriptedDialogs::question(const QString &text)
{
    m_calls.append({Kind::Question, QString(), text, Button::Yes, {}, {}});
    bool yes = false;
    take(QStringLiteral("question: ") + text, &yes);
    return yes;
}

Dialogs::Button ScriptedDialogs::yesNoCancel(const QString &title, const QString &text, Button defaultButton)
{
    m_calls.append({Kind::YesNoCancel, title, text, defaultButton, {}, {}});
    // With no Button queued, the dialog reads as cancelled.
    Button button = Button::Cancel;
    take(QStringLiteral("yesNoCancel: ") + text, &button);
    return button;
}

Dialogs::FontChoice ScriptedDialogs::chooseFont(const QFont &font, const QColor &color)
{
    m_calls.append({Kind::Font, QString(), QString(), Button::Ok, font, color});
    // Not accepted, keeping the preset font and colour, unless a FontChoice is queued.
    FontChoice choice{false, font, color};
    take(QStringLiteral("font dialog"), &choice);
    return choice;
}

Dialogs::ColorChoice ScriptedDialogs::chooseColor(const QColor &color)
{
    m_calls.append({Kind::Color, QString(), QString(), Button::Ok, {}, color});
    ColorChoice choice{false, color};
    take(QStringLiteral("colour dialog"), &choice);
    return choice;
}

int ScriptedDialogs::runModal(QDialog &dialog)
{
    m_calls.append({Kind::Modal, dialog.windowTitle(), QString(), Button::Ok, {}, {}});
    ModalScript script;
    // Without a script the window is rejected without being shown or touched.
    if (!take(QStringLiteral("modal window: ") + dialog.windowTitle(), &script))
        return QDialog::Rejected;
    return script(dialog);
}

QString ScriptedDialogs::saveFileName(const QString &title, const QString &suggestedPath, const QString &filter)
{
    Q_UNUSED(filter);
    m_calls.append({Kind::SaveFile, title, suggestedPath, Button::Ok, {}, {}});
    QString path;
    take(QStringLiteral("save file: ") + title, &path);
    return path;
}

bool ScriptedDialogs::choosePrinter(QPrinter &printer)
{
    m_calls.append({Kind::Printer, QString(), QString(), Button::Ok, {}, {}});
    PrinterScript script;
    // Without a script nothing is printed.
    if (!take(QStringLiteral("printer dialog"), &script))
        return false;
    return script(printer);
}

Dialogs::Choice ScriptedDialogs::confirmChoice(const ChoiceRequest &request)
{
    m_calls.append({Kind::Choice, request.title, request.text, Button::Ok, {}, {}});
    m_choiceRequests.append(request);
    Choice choice;
    take(QStringLiteral("choice: ") + request.text, &choice);
    return choice;
}
