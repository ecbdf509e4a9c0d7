#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

class QDialog;
class QPrinter;

// Every message box, font dialog, colour dialog, file and printer dialog and modal window of the
// station goes through this interface, so that tests can answer them from a script instead of
// blocking on a modal window. instance() is the
// real Qt implementation unless a test has installed another one (see ScriptedDialogs).
class Dialogs
{
public:
    enum class Button { Ok, Yes, No, Cancel };

    struct FontChoice
    {
        bool accepted = false;
        QFont font;
        QColor color;
    };

    struct ColorChoice
    {
        bool accepted = false;
        QColor color;
    };

    virtual ~Dialogs() = default;

    // A message with an OK button.
    virtual void message(const QString &text) = 0;
    // Yes/No; true for Yes.
    virtual bool question(const QString &text) = 0;
    // Yes/No/Cancel with a title and the button that Enter presses.
    virtual Button yesNoCancel(const QString &title, const QString &text, Button defaultButton) = 0;
    // A font dialog that also offers the colour of the characters.
    virtual FontChoice chooseFont(const QFont &font, const QColor &color) = 0;
    virtual ColorChoice chooseColor(const QColor &color) = 0;
    // A modal window of the station's own (the print preview), run until it closes; its result.
    virtual int runModal(QDialog &dialog) = 0;
    // Where to save a file: the chosen path, or an empty text when cancelled. It does not ask about
    // an existing file; the caller asks through question(), so that answer can be scripted too.
    // `filter` is a file dialog filter such as "PDF-dokumentum (*.pdf)".
    virtual QString saveFileName(const QString &title, const QString &suggestedPath, const QString &filter) = 0;
    // The printer dialog for `printer` (which it may change); true when the operator chose to print.
    virtual bool choosePrinter(QPrinter &printer) = 0;

    // A confirmation that may also ask for a choice from a list (a participant) and for a reason.
    struct ChoiceRequest
    {
        QString title;
        QString text;
        QStringList items; // empty: nothing to choose
        int current = 0;   // the item chosen when the dialog opens
        bool askReason = false;
    };
    struct Choice
    {
        bool accepted = false;
        int item = -1; // index into items; -1 when there were none
        QString reason;
    };
    // "Rendben" accepts, "Mégse" (or Esc) does not.
    virtual Choice confirmChoice(const ChoiceRequest &request) = 0;

    static Dialogs &instance();
    // Makes `dialogs` (not owned) the instance and returns the previous one; nullptr brings the real
    // dialogs back.
    static Dialogs *install(Dialogs *dialogs);
};
