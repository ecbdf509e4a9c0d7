#pragma once

#include "Dialogs.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <variant>

// Dialogs for tests: installs itself for its lifetime, records every dialog that was opened (kind,
// title, text, preset font and colour) and answers from a queue filled by the test. A dialog with no
// matching answer queued is recorded in unexpected() and answered with No / Cancel / not accepted,
// so a test never blocks and still sees the mistake.
//
// A modal window or a printer dialog is answered by a script that gets the window (never shown
// modally: the script acts on it as the operator would and returns its result) or the printer (the
// script may point it at a file and returns whether to print).
class ScriptedDialogs final : public Dialogs
{
public:
    enum class Kind { Message, Question, YesNoCancel, Font, Color, Modal, SaveFile, Printer, Choice };
    using ModalScript = std::function<int(QDialog &)>;
    using PrinterScript = std::function<bool(QPrinter &)>;

    struct Call
    {
        Kind kind;
        QString title;
        QString text;
        Button defaultButton = Button::Ok;
        QFont font;
        QColor color;
    };

    ScriptedDialogs();
    ~ScriptedDialogs() override;

    void answerQuestion(bool yes) { m_answers.append(yes); }
    void answerYesNoCancel(Button button) { m_answers.append(button); }
    void answerFont(const FontChoice &choice) { m_answers.append(choice); }
    void answerColor(const ColorChoice &choice) { m_answers.append(choice); }
    void answerModal(ModalScript script) { m_answers.append(std::move(script)); }
    // An empty path answers as a cancelled dialog.
    void answerSaveFileName(const QString &path) { m_answers.append(path); }
    void answerPrinter(PrinterScript script) { m_answers.append(std::move(script)); }
    void answerChoice(const Choice &choice) { m_answers.append(choice); }

    const QList<Call> &calls() const { return m_calls; }
    // Every confirmation with a choice, as it was asked (its call is in calls() too).
    const QList<ChoiceRequest> &choiceRequests() const { return m_choiceRequests; }
    // The texts of all dialogs in order.
    QStringList texts() const;
    qsizetype pendingAnswers() const { return m_answers.size(); }
    const QStringList &unexpected() const { return m_unexpected; }
    void clear();

    void message(const QString &text) override;
    bool question(const QString &text) override;
    Button yesNoCancel(const QString &title, const QString &text, Button defaultButton) override;
    FontChoice chooseFont(const QFont &font, const QColor &color) override;
    ColorChoice chooseColor(const QColor &color) override;
    // Modal: title is the window's title. SaveFile: title, and the suggested path as text.
    int runModal(QDialog &dialog) override;
    QString saveFileName(const QString &title, const QString &suggestedPath, const QString &filter) override;
    bool choosePrinter(QPrinter &printer) override;
    Choice confirmChoice(const ChoiceRequest &request) override;

private:
    using Answer = std::variant<bool, Button, FontChoice, ColorChoice, ModalScript, QString, PrinterScript, Choice>;

    template<typename T>
    bool take(const QString &what, T *answer);

    QList<Call> m_calls;
    QList<ChoiceRequest> m_choiceRequests;
    QList<Answer> m_answers;
    QStringList m_unexpected;
    Dialogs *m_previous = nullptr;
};
