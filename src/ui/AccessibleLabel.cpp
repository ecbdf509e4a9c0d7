#include "AccessibleLabel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QMovie>
#include <QTextDocument>

namespace {

// "&Név" -> "Név", "A && B" -> "A & B".
QString withoutMnemonic(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        out.append(text.at(i));
    }
    return out;
}

// The label's text as a reader hears it: what the label shows as rich text, as plain text; a label
// set to plain text is heard as written, tags and all.
QString shownText(const QLabel *label)
{
    const Qt::TextFormat format = label->textFormat();
    if (format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(label->text()))) {
        QTextDocument document;
        document.setHtml(label->text());
        return document.toPlainText();
    }
    return label->text();
}

class LabelInterface : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit LabelInterface(QLabel *label)
        : QAccessibleWidget(label, QAccessible::StaticText)
    {
    }

    QLabel *label() const { return static_cast<QLabel *>(widget()); }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name: {
            // As Qt reads any label: its own name, or else what it shows (without the mnemonic mark).
            const QString name = label()->accessibleName();
            return name.isEmpty() ? withoutMnemonic(shownText(label())) : name;
        }
        case QAccessible::Value:
            return shownText(label());
        default:
            return QAccessibleWidget::text(t);
        }
    }

    // A label names the control it is the buddy of, as Qt's own label interface does.
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>> relations(QAccessible::Relation match) const override
    {
        auto found = QAccessibleWidget::relations(match);
        if (match & QAccessible::Labelled) {
            if (QAccessibleInterface *buddy = QAccessible::queryAccessibleInterface(label()->buddy()))
                found.append({buddy, QAccessible::Labelled});
        }
        return found;
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        return s;
    }

    // Text interface: the whole text, read-only, no cursor and no selection.
    QString text(int startOffset, int endOffset) const override
    {
        return shownText(label()).mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(shownText(label()).size()); }
    void selection(int, int *startOffset, int *endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        return QString();
    }
};

QAccessibleInterface *labelFactory(const QString &className, QObject *object)
{
    // Every text label, named or not (a name may come after the interface has been made): the
    // interface reads the name when asked. Picture labels keep Qt's own interface.
    auto *label = qobject_cast<QLabel *>(object);
    if (!label || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    if (!label->pixmap().isNull() || label->movie())
        return nullptr;
    return new LabelInterface(label);
}

} // namespace

void AccessibleLabel::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(labelFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void AccessibleLabel::textChanged(QWidget *label)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleValueChangeEvent event(label, label->property("text"));
    QAccessible::updateAccessibility(&event);
}
