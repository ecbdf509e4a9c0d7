#pragma once

#include "Dialogs.h"

// The dialogs of a station that is closing on a signal (a log-out, a service stop): nobody is there
// to answer, so no box may wait. Every message and question goes to the error log instead; a
// question is answered No, a choice is not made, a window is not shown.
class UnattendedDialogs final : public Dialogs
{
public:
    // Puts them in place of the current dialogs for the rest of the process (or until remove()).
    static void install();
    // Brings back the dialogs that were there before install(), when these are still in place.
    static void remove();

    void message(const QString &text) override;
    bool question(const QString &text) override;
    Button yesNoCancel(const QString &title, const QString &text, Button defaultButton) override;
    FontChoice chooseFont(const QFont &font, const QColor &color) override;
    ColorChoice chooseColor(const QColor &color) override;
    int runModal(QDialog &dialog) override;
    QString saveFileName(const QString &title, const QString &suggestedPath, const QString &filter) override;
    bool choosePrinter(QPrinter &printer) override;
    Choice confirmChoice(const ChoiceRequest &request) override;
};
