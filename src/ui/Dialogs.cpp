/*
 * Implements the Dialogs interface with real Qt dialogs and keeps the switch that lets another
 * implementation take over. Each QtDialogs method builds its dialog on the stack and parents it to
 * the active window. It puts the station's own texts on the buttons and labels, runs the dialog
 * modally with exec() and turns the outcome into the interface's plain result types. The
 * message-box methods share run(), which maps between Dialogs::Button and QMessageBox buttons
 * through the two helpers above it. instance() hands out the installed implementation when one is
 * set, and the file-level QtDialogs otherwise.
 */
#include "Dialogs.h"

#include "UiTexts.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Gives the label for a standard message-box button. Any button other than Yes, No and Cancel gets
// the OK text; OK is the only other button that run() relabels.
QString buttonText(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Yes: return UiTexts::DialogYes;
    case QMessageBox::No: return UiTexts::DialogNo;
    case QMessageBox::Cancel: return UiTexts::DialogCancel;
    default: return UiTexts::MessageOk;
    }
}

// Picks the QMessageBox button to use as the default. Ok leaves the switch and reaches the final
// return, which also covers any value outside the enumeration.
QMessageBox::StandardButton standardButton(Dialogs::Button button)
{
    switch (button) {
    case Dialogs::Button::Yes: return QMessageBox::Yes;
    case Dialogs::Button::No: return QMessageBox::No;
    case Dialogs::Button::Cancel: return QMessageBox::Cancel;
    case Dialogs::Button::Ok: break;
    }
    return QMessageBox::Ok;
}

// The real dialogs, modal to whichever station window is active.
class QtDialogs final : public Dialogs
{
public:
    void message(const QString &text) override
    {
        run(QMessageBox::Information, QString(), text, QMessageBox::Ok, QMessageBox::Ok);
    }

    bool question(const QString &text) override
    {
        return run(QMessageBox::Question, QString(), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
               == QMessageBox::Yes;
    }

    // Anything other than Yes or No coming back from run() is reported as Cancel.
    Button yesNoCancel(const QString &title, const QString &text, Button defaultButton) override
    {
        switch (run(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                    standardButton(defaultButton))) {
        case QMessageBox::Yes: return Button::Yes;
        case QMessageBox::No: return Button::No;
        default: return Button::Cancel;
        }
    }

    FontChoice chooseFont(const QFont &font, const QColor &color) override
    {
        // QFontDialog has no colour choice; embed it without its buttons and add a colour row.
        QDialog dialog(QApplication::activeWindow());
        auto *fonts = new QFontDialog(font, &dialog);
        fonts->setOption(QFontDialog::NoButtons);
        // Turning the font dialog into a plain child widget embeds it in the outer dialog. The
        // outer dialog's own OK and Cancel then decide acceptance, and fonts->currentFont() is
        // read afterwards.
        fonts->setWindowFlags(Qt::Widget);
        QColor chosen = color;
        auto *swatch = new QLabel(&dialog);
        swatch->setFixedSize(40, 20);
        swatch->setFrameShape(QFrame::Box);
        // The swatch shows the colour held in `chosen`, which is captured by reference. Both
        // lambdas use locals of this method, and they run only during exec() below, while those
        // locals still exist.
        const auto paintSwatch = [swatch, &chosen] {
            swatch->setStyleSheet(QStringLiteral("background-color: %1").arg(chosen.name()));
        };
        paintSwatch();
        auto *colorButton = new QPushButton(UiTexts::ColorButton, &dialog);
        QObject::connect(colorButton, &QPushButton::clicked, &dialog, [&] {
            // A cancelled colour dialog returns an invalid colour, which leaves `chosen` and the
            // swatch as they were.
            const QColor c = QColorDialog::getColor(chosen, &dialog);
            if (c.isValid()) {
                chosen = c;
                paintSwatch();
            }
        });
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        buttons->button(QDialogButtonBox::Cancel)->setText(UiTexts::DialogCancel);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        auto *colorRow = new QHBoxLayout;
        colorRow->addWidget(new QLabel(UiTexts::ColorLabel, &dialog));
        colorRow->addWidget(swatch);
        colorRow->addWidget(colorButton);
        colorRow->addStretch();
        auto *layout = new QVBoxLayout(&dialog);
        layout->addWidget(fonts);
        layout->addLayout(colorRow);
        layout->addWidget(buttons);
        // Changing the window flags hides the widget, so it must be shown again or the font part
        // of the dialog would stay empty.
        fonts->show();
        // On cancel the caller gets back exactly the font and colour it passed in, with accepted
        // false.
        if (dialog.exec() != QDialog::Accepted)
            return {false, font, color};
        return {true, fonts->currentFont(), chosen};
    }

    ColorChoice chooseColor(const QColor &color) override
    {
        const QColor c = QColorDialog::getColor(color, QApplication::activeWindow());
        // An invalid colour means the operator cancelled, so the original colour comes back with
        // accepted false.
        return c.isValid() ? ColorChoice{true, c} : ColorChoice{false, color};
    }

    // Runs the caller's dialog as it is and passes its exec() result on unchanged.
    int runModal(QDialog &dialog) override { return dialog.exec(); }

    QString saveFileName(const QString &title, const QString &suggestedPath, const QString &filter) override
    {
        QFileDialog dialog(QApplication::activeWindow(), title, suggestedPath, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The caller asks about an existing file itself, through this seam.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        // The first "*.ext" pattern in the filter becomes the default suffix, which is added to a
        // name typed without an extension. For example, "Images (*.png *.jpg)" gives png, while a
        // filter such as "*.*" has no word character after the dot and sets no suffix.
        const QRegularExpressionMatch suffix = QRegularExpression(QStringLiteral("\\*\\.(\\w+)")).match(filter);
        if (suffix.hasMatch())
            dialog.setDefaultSuffix(suffix.captured(1));
        dialog.setLabelText(QFileDialog::LookIn, UiTexts::LookInLabel);
        dialog.setLabelText(QFileDialog::FileName, UiTexts::FileNameLabel);
        dialog.setLabelText(QFileDialog::FileType, UiTexts::FileTypeLabel);
        dialog.setLabelText(QFileDialog::Accept, UiTexts::SaveButton);
        dialog.setLabelText(QFileDialog::Reject, UiTexts::DialogCancel);
        // Returns an empty text when the dialog is cancelled or nothing is selected; otherwise the
        // first selected path.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().constFirst();
    }

    bool choosePrinter(QPrinter &printer) override
    {
        // When accepted, the dialog writes the operator's settings into `printer`.
        QPrintDialog dialog(&printer, QApplication::activeWindow());
        dialog.setWindowTitle(UiTexts::PrintTitle);
        return dialog.exec() == QDialog::Accepted;
    }

    Choice confirmChoice(const ChoiceRequest &request) override
    {
        QDialog dialog(QApplication::activeWindow());
        dialog.setObjectName(QStringLiteral("ChoiceDialog"));
        // An empty title falls back to the application's display name, as run() does for message
        // boxes.
        dialog.setWindowTitle(request.title.isEmpty() ? QApplication::applicationDisplayName() : request.title);
        auto *layout = new QVBoxLayout(&dialog);
        // Each carriage return becomes a line feed before the text reaches the label.
        auto *text = new QLabel(QString(request.text).replace(QLatin1Char('\r'), QLatin1Char('\n')), &dialog);
        text->setObjectName(QStringLiteral("ChoiceText"));
        text->setWordWrap(true);
        layout->addWidget(text);
        QComboBox *items = nullptr;
        if (!request.items.isEmpty()) {
            items = new QComboBox(&dialog);
            items->setObjectName(QStringLiteral("ChoiceItems"));
            items->addItems(request.items);
            // The starting item is clamped into range: with three items, current 7 opens on index
            // 2 and current -1 on index 0. The list exists only when there are items, so the upper
            // bound is never below zero.
            items->setCurrentIndex(std::clamp(request.current, 0, int(request.items.size()) - 1));
            items->setMaxVisibleItems(25);
            layout->addWidget(items);
        }
        QLineEdit *reason = nullptr;
        if (request.askReason) {
            layout->addWidget(new QLabel(UiTexts::ReasonLabel, &dialog));
            reason = new QLineEdit(&dialog);
            reason->setObjectName(QStringLiteral("ChoiceReason"));
            // The reason is limited to 255 characters and is returned with surrounding whitespace
            // trimmed.
            reason->setMaxLength(255);
            layout->addWidget(reason);
        }
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        buttons->button(QDialogButtonBox::Ok)->setText(UiTexts::DialogOk);
        buttons->button(QDialogButtonBox::Cancel)->setText(UiTexts::DialogCancel);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        layout->addWidget(buttons);
        // Focus starts on the list when there is one, so the arrow keys change the choice at once.
        if (items)
            items->setFocus();
        // A rejected dialog yields a default Choice: not accepted, item -1 and an empty reason.
        if (dialog.exec() != QDialog::Accepted)
            return {};
        // item is -1 when there was no list, and reason is empty when none was asked for.
        return {true, items ? items->currentIndex() : -1, reason ? reason->text().trimmed() : QString()};
    }

private:
    static QMessageBox::StandardButton run(QMessageBox::Icon icon, const QString &title, const QString &text,
                                           QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton defaultButton)
    {
        QMessageBox box(icon, title.isEmpty() ? QApplication::applicationDisplayName() : title, text, buttons,
                        QApplication::activeWindow());
        // Buttons not present in this box make box.button() return null and are skipped.
        for (const QMessageBox::StandardButton b : {QMessageBox::Ok, QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}) {
            if (QAbstractButton *button = box.button(b))
                button->setText(buttonText(b));
        }
        box.setDefaultButton(defaultButton);
        // exec() returns the StandardButton value of the clicked standard button, so the cast
        // gives the answer directly.
        return QMessageBox::StandardButton(box.exec());
    }
};

QtDialogs g_qtDialogs;
Dialogs *g_installed = nullptr;

} // namespace

Dialogs &Dialogs::instance()
{
    // Without an installed implementation, the Qt one defined in this file answers.
    return g_installed ? *g_installed : g_qtDialogs;
}

// Stores the pointer without taking ownership. Returning the previous pointer lets a caller put it
// back afterwards by installing it again.
Dialogs *Dialogs::install(Dialogs *dialogs)
{
    Dialogs *previous = g_installed;
    g_installed = dialogs;
    return previous;
}
