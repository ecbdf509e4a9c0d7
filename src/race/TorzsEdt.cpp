/*
 * Builds a record-editing dialog at run time from a data set and exposes three entry operations
 * that drive it. setTabTable creates one label and one bound control per visible data field in the
 * scroll box's content, then sizes and centres the window. The first real show calls FormShow,
 * which starts an append or an edit depending on UjAdat, so setTabTable and setUjAdat must both
 * come before exec(). done() intercepts closing: an OK result is validated and posted, any other
 * result cancels the record. TorolRekord does not use the dialog: it asks for confirmation and
 * then either removes the record or marks it and reloads.
 */
#include "TorzsEdt.h"

#include "DBControls.h"
#include "DataSet.h"
#include "Dialogs.h"
#include "RaceTexts.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// Turns a character count into pixels for edit and combo widths, e.g. a 12-character field gets 96
// px.
constexpr int PixelsPerChar = 8;
constexpr int WideControlWidth = 320; // memos and long texts
constexpr int MemoHeight = 89;
constexpr int LongTextLimit = 40;     // a text longer than this gets a multi-line box
constexpr int BtnPanelWidth = 101;
// Extra width added on top of the button panel and the widest control when the dialog is sized.
constexpr int SizeMargin = 150;
// The dialog is never made lower than this, even with a single field or none.
constexpr int MinClientHeight = 64 + 29 + 10;
// The delete question stops after this many field lines, or once its text passes
// DeleteQuestionLength characters.
constexpr int DeleteQuestionLines = 6;
constexpr int DeleteQuestionLength = 512;

// A field's display width in characters; without one set, a text shows its size and others ten.
int displayChars(const Field &field)
{
    // For example, a Text field of size 25 with no display width gives 25, and an Integer field
    // with no display width gives 10.
    if (field.displayWidth > 0)
        return field.displayWidth;
    if (field.type == FieldType::Text && field.size > 0)
        return field.size;
    return 10;
}

// Empty parts are dropped, so "A;;B" yields two names and an empty setting yields none.
QStringList resultFields(const Field &field)
{
    return field.lookupResultField.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

// findChildren searches recursively. A match that points at `dataSet` wins; otherwise the first
// child with that name is returned whatever it points at. The result is nullptr for a null owner
// or when no child has that name.
DataSource *sourceAmong(const QObject *owner, const QString &name, const DataSet *dataSet)
{
    if (!owner)
        return nullptr;
    const QList<DataSource *> found = owner->findChildren<DataSource *>(name);
    for (DataSource *source : found)
        if (source->dataSet() == dataSet)
            return source;
    return found.isEmpty() ? nullptr : found.first();
}

// The editor lives on the stack with `window` as its parent and is destroyed on return. The data
// set and UjAdat are set before exec() because FormShow reads them when the dialog is first shown.
bool runEditor(DataSet *T, bool newRecord, QWidget *window)
{
    TTorzsEdit editor(window);
    editor.setTabTable(T);
    editor.setUjAdat(newRecord);
    return editor.exec() == QDialog::Accepted;
}

} // namespace

// m_fields is created without a parent; setWidget on the scroll area takes it over.
TTorzsEdit::TTorzsEdit(QWidget *parent)
    : QDialog(parent)
    , BtnPanel(new QFrame(this))
    , OkBtn(new QPushButton(RaceTexts::OkButton, BtnPanel))
    , EscBtn(new QPushButton(RaceTexts::CancelButton, BtnPanel))
    , DBStatusLabel1(new QLabel(BtnPanel))
    , Panel(new QScrollArea(this))
    , m_source(new DataSource(QStringLiteral("EditSource"), nullptr, this))
    , m_fields(new QWidget)
{
    setObjectName(QStringLiteral("TorzsEdit"));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    setFont(font);

    BtnPanel->setObjectName(QStringLiteral("BtnPanel"));
    BtnPanel->setFrameShape(QFrame::Box);
    BtnPanel->setFixedWidth(BtnPanelWidth);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    OkBtn->setAutoDefault(true);
    EscBtn->setObjectName(QStringLiteral("EscBtn"));
    EscBtn->setAutoDefault(false);
    DBStatusLabel1->setObjectName(QStringLiteral("DBStatusLabel1"));
    auto *buttons = new QVBoxLayout(BtnPanel);
    buttons->setContentsMargins(8, 8, 8, 8);
    buttons->addWidget(OkBtn);
    buttons->addWidget(EscBtn);
    buttons->addStretch();
    buttons->addWidget(DBStatusLabel1);

    Panel->setObjectName(QStringLiteral("Panel"));
    Panel->setFrameShape(QFrame::NoFrame);
    Panel->setWidgetResizable(true);
    m_fields->setObjectName(QStringLiteral("PanelContent"));
    Panel->setWidget(m_fields);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel, 1);
    layout->addWidget(BtnPanel);

    // Esc answers with reject() already; "Mégse" does the same.
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(EscBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Keeps the status label in step when the source switches data sets, including to none.
    connect(m_source, &DataSource::dataSetChanged, this, &TTorzsEdit::showState);

    FormCreate();
}

void TTorzsEdit::FormCreate()
{
    // Labels occupy x 8 to 88 and controls start at x 92, leaving a 4 px gap. LabelTop sits 2 px
    // below the control's top so the text lines up with it.
    ControlLeft = 92;
    ControlTop = 8;
    ControlWidth = 0;
    LabelLeft = 8;
    LabelWidth = 80;
    LabelTop = ControlTop + 2;
    FirstControl = nullptr;
    MezokSzama = 0;
}

QString TTorzsEdit::controlName(const QString &fieldName)
{
    // For example, "Idő 1" becomes "ID__1": the upper-case "Ő" and the space are both outside A-Z,
    // 0-9 and "_".
    QString name = fieldName.toUpper();
    for (QChar &c : name) {
        const char16_t u = c.unicode();
        const bool allowed = (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
        if (!allowed)
            c = QLatin1Char('_');
    }
    return name;
}

DataSource *TTorzsEdit::findDataSource(const DataSet *dataSet, const QObject *window)
{
    if (!dataSet || dataSet->name().isEmpty())
        return nullptr;
    // The last character of the data set's name is replaced by "S", e.g. "NevekT" becomes
    // "NevekS". The emptiness check above keeps chopped(1) in range.
    const QString name = dataSet->name().chopped(1) + QLatin1Char('S');
    if (DataSource *source = sourceAmong(window, name, dataSet))
        return source;
    // The data set's owner is searched only when `window` has no source by that name.
    return sourceAmong(dataSet->parent(), name, dataSet);
}

QString TTorzsEdit::fieldDisplayText(const DataSet &dataSet, const Field &field)
{
    // A data field with a lookup data set shows the value of the first result field, found by
    // matching this record's value against the lookup key field. It is formatted like that result
    // field when the field exists, otherwise as a plain string. With no result fields the text is
    // empty, and TorolRekord then leaves the field out of its question.
    if (field.isData() && field.lookupDataSet) {
        const QStringList results = resultFields(field);
        if (results.isEmpty())
            return QString();
        const QVariant found = field.lookupDataSet->lookup(field.lookupKeyField, dataSet.value(field.name), results.first());
        const Field *resultField = field.lookupDataSet->field(results.first());
        return resultField ? DataSet::displayText(*resultField, found) : found.toString();
    }
    return dataSet.text(field.name);
}

QWidget *TTorzsEdit::controlFor(const QString &fieldName) const
{
    // Keys are stored in lower case, so lookup ignores the case of the field name.
    return m_controlByField.value(fieldName.toLower());
}

QLabel *TTorzsEdit::labelFor(const QString &fieldName) const
{
    return m_labelByField.value(fieldName.toLower());
}

void TTorzsEdit::clearControls()
{
    // The labels and controls themselves are deleted, not only forgotten. Clearing the maps
    // afterwards makes controlFor and labelFor return nullptr.
    qDeleteAll(m_labelByField);
    qDeleteAll(m_controlByField);
    m_labelByField.clear();
    m_controlByField.clear();
}

void TTorzsEdit::setTabTable(DataSet *dataSet)
{
    if (!dataSet || dataSet == TabTable)
        return;
    // The source stays detached while the old controls are deleted and the new ones are built; it
    // is attached to the new data set only after the last control exists.
    m_source->setDataSet(nullptr);
    clearControls();
    // Resets the layout counters so a rebuild starts again at the top.
    FormCreate();
    TabTable = dataSet;

    for (const Field &field : dataSet->fields()) {
        // Hidden fields and lookup fields get no row, and MezokSzama does not count them.
        if (!field.visible || field.isLookup())
            continue;
        LabelTop = ControlTop + 2;
        auto *label = new QLabel(field.label(), m_fields);
        label->setGeometry(LabelLeft, LabelTop, LabelWidth, label->sizeHint().height());
        label->setAlignment(Qt::AlignRight | Qt::AlignTop);

        QWidget *control = addControl(field);
        control->move(ControlLeft, ControlTop);
        // ControlWidth keeps the widest control. ControlTop advances by the control's height plus
        // a 4 px gap, so a 22 px control placed at 8 puts the next one at 34.
        ControlWidth = std::max(ControlWidth, control->width());
        ControlTop += control->height() + 4;
        if (!FirstControl)
            FirstControl = control;
        label->setBuddy(control);
        if (qobject_cast<DBCheckBox *>(control))
            label->hide(); // the check box carries the label as its caption

        // Two field names may give the same control name; the later control gets a numbered one.
        const QString base = controlName(field.name);
        QString name = base;
        // If "ID_" is already taken, this tries "ID__2", then "ID__3", and so on, until a name is
        // free among m_fields' direct children.
        for (int n = 2; m_fields->findChild<QWidget *>(name, Qt::FindDirectChildrenOnly); ++n)
            name = base + QLatin1Char('_') + QString::number(n);
        control->setObjectName(name);
        m_controlByField.insert(field.name.toLower(), control);
        m_labelByField.insert(field.name.toLower(), label);
        ++MezokSzama;
    }
    // Setting a minimum size makes the scroll area scroll rather than squeeze the rows when the
    // window is smaller than the content.
    m_fields->setMinimumSize(ControlLeft + ControlWidth + 8, ControlTop);

    // For example, with a widest control of 320 px: 101 + 320 + 150 = 571 px wide, and the height
    // is at least 103 px.
    const int width = BtnPanel->width() + ControlWidth + SizeMargin;
    const int height = std::max(ControlTop + 10, MinClientHeight);
    resize(width, height);
    // Centres on the dialog's own screen, or on the primary screen when it has none yet, using the
    // screen's full geometry.
    if (const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.x() + (area.width() - width) / 2, area.y() + (area.height() - height) / 2);
    }

    m_source->setDataSet(dataSet);
}

QWidget *TTorzsEdit::addControl(const Field &field)
{
    // Boolean, DateTime and Memo fields always get their fixed control type; every other type
    // falls through to the checks below.
    switch (field.type) {
    case FieldType::Boolean: {
        auto *box = new DBCheckBox(m_fields);
        box->setText(field.label());
        box->bind(m_source, field.name);
        box->resize(box->sizeHint());
        return box;
    }
    case FieldType::DateTime: {
        auto *edit = new DBDateEdit(m_fields);
        edit->bind(m_source, field.name);
        edit->resize(edit->sizeHint());
        return edit;
    }
    case FieldType::Memo: {
        auto *memo = new DBMemo(m_fields);
        memo->bind(m_source, field.name);
        memo->resize(WideControlWidth, MemoHeight);
        return memo;
    }
    default:
        break;
    }
    // A combo is built only when both the edited data set and the lookup data set have a data
    // source under the naming rule. It is bound to the table's own source rather than m_source; if
    // either source is missing, the field gets an edit or a memo like any other field.
    if (field.lookupDataSet) {
        DataSource *own = findDataSource(TabTable, parent());
        DataSource *list = findDataSource(field.lookupDataSet, parent());
        if (own && list) {
            auto *combo = new DBLookupCombo(m_fields);
            combo->bind(own, field.name);
            combo->setList(list, field.lookupKeyField, field.lookupResultField);
            combo->setPlaceholderText(QStringLiteral("-"));
            combo->setMaxVisibleItems(20);
            // For example, a field of size 4 with one result field of display width 20 gives 24
            // characters, i.e. 192 px; the drop-down list gets the same width.
            int chars = field.size > 0 ? field.size : 10;
            for (const QString &result : resultFields(field))
                if (const Field *shown = field.lookupDataSet->field(result))
                    chars += displayChars(*shown);
            combo->resize(PixelsPerChar * chars, combo->sizeHint().height());
            combo->setDropDownWidth(combo->width());
            return combo;
        }
    }
    // For example, a Text field of size 60 gets a 320×89 memo instead of a one-line edit.
    if (field.type == FieldType::Text && field.size > LongTextLimit) {
        auto *memo = new DBMemo(m_fields);
        memo->bind(m_source, field.name);
        memo->resize(WideControlWidth, MemoHeight);
        return memo;
    }
    auto *edit = new DBEdit(m_fields);
    edit->bind(m_source, field.name);
    // For example, a Text field of size 15 gets a 120 px edit.
    edit->resize(PixelsPerChar * displayChars(field), edit->sizeHint().height());
    // A number field takes only what makes a number, so a typing slip cannot empty it unnoticed.
    if (field.type == FieldType::Integer || field.type == FieldType::AutoInc)
        edit->setValidator(new QIntValidator(edit));
    else if (field.type == FieldType::Float)
        edit->setValidator(new QDoubleValidator(edit));
    return edit;
}

void TTorzsEdit::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Shows that come from the window system are ignored, and m_shown makes FormShow run only once
    // per editor.
    if (!event->spontaneous() && !m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TTorzsEdit::FormShow()
{
    if (!TabTable)
        return;
    // Without a set name, the title uses the data set's name minus its last character.
    if (TablaName.isEmpty())
        TablaName = TabTable->name().chopped(1);
    // The title is set even when starting the record fails, so the error message appears over a
    // titled window.
    const bool started = UjAdat ? TabTable->append() : TabTable->edit();
    setWindowTitle((UjAdat ? RaceTexts::NewTitle : RaceTexts::EditTitle) + TablaName + RaceTexts::TitleTail);
    if (!started) {
        // A closed data set takes no record: say why and leave.
        Dialogs::instance().message(TabTable->lastError());
        // The reject is queued so it runs from the event loop after showEvent has returned. By
        // then m_shown is set, so done() also calls cancel() on the data set.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    if (FirstControl)
        FirstControl->setFocus();
    m_source->setDataSet(TabTable);
    // UniqueConnection keeps a single connection between this data set and this editor.
    connect(TabTable, &DataSet::stateChanged, this, &TTorzsEdit::showState, Qt::UniqueConnection);
    showState();
}

void TTorzsEdit::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Runs each time the window becomes active, not only the first time.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TTorzsEdit::FormActivate()
{
    // Once there and back, so that the focused control starts a fresh edit of its field.
    if (QWidget *focused = focusWidget()) {
        focusNextChild();
        focused->setFocus();
    }
}

void TTorzsEdit::showState()
{
    QString text;
    if (TabTable) {
        // An Inactive state, or a data set that has been destroyed (the QPointer turns null),
        // leaves the status label empty.
        switch (TabTable->state()) {
        case DataSet::State::Browse: text = RaceTexts::StateBrowse; break;
        case DataSet::State::Edit: text = RaceTexts::StateEdit; break;
        case DataSet::State::Insert: text = RaceTexts::StateInsert; break;
        case DataSet::State::Inactive: break;
        }
    }
    DBStatusLabel1->setText(text);
}

void TTorzsEdit::commitControls()
{
    // Moving the focus away commits the focused control; the explicit commit covers a window that is
    // not active (typing into it then arrives without focus changes).
    for (QWidget *control : std::as_const(m_controlByField)) {
        // Only edits and memos are committed here; check boxes, date edits and lookup combos are
        // not.
        if (auto *edit = qobject_cast<DBEdit *>(control))
            edit->commit();
        else if (auto *memo = qobject_cast<DBMemo *>(control))
            memo->commit();
    }
}

bool TTorzsEdit::FormCloseAccepted()
{
    // Moving the focus to OK first makes the focused control commit through the focus change as
    // well as through the explicit commit below.
    OkBtn->setFocus();
    commitControls();
    // Stops at the first required field whose text is empty: shows its label with the message,
    // focuses its control if it has one, and returns false so the dialog stays open.
    for (const Field &field : TabTable->fields()) {
        if (!field.required || !TabTable->text(field.name).isEmpty())
            continue;
        Dialogs::instance().message(field.label() + QLatin1Char('\n') + RaceTexts::RequiredMissing);
        if (QWidget *control = controlFor(field.name))
            control->setFocus();
        return false;
    }
    // If the post fails, the error is shown and the record stays in edit or insert state, so the
    // operator can correct it.
    if (!TabTable->post()) {
        Dialogs::instance().message(RaceTexts::PostFailed + TabTable->lastError());
        return false;
    }
    return true;
}

void TTorzsEdit::done(int result)
{
    // Without a data set, or before FormShow has run, done() only closes the dialog and leaves the
    // record alone.
    if (TabTable && m_shown) {
        if (result == QDialog::Accepted) {
            if (!FormCloseAccepted())
                return; // stays open, the record still being edited
        } else {
            // Unbind first: a focused memo that refreshes to the cancelled values would otherwise
            // take the change for typing and put the data set back into edit state.
            m_source->setDataSet(nullptr);
            TabTable->cancel();
        }
    }
    QDialog::done(result);
}

bool UjRekord(DataSet *T, QWidget *window)
{
    return runEditor(T, true, window);
}

bool JavitRekord(DataSet *T, QWidget *window)
{
    return runEditor(T, false, window);
}

bool TorolRekord(DataSet *T, QWidget *window)
{
    Q_UNUSED(window); // the question goes through the dialog seam, modal to the active window
    // Returns false without asking when there is no data set, it is not active, or it has no
    // record.
    if (!T || !T->isActive() || T->isEmpty())
        return false;

    QString question = RaceTexts::DeleteQuestion;
    int lines = 0;
    // Adds one line per visible field with non-empty text, e.g. a seventh such field is never
    // reached because the loop breaks after the sixth.
    for (const Field &field : T->fields()) {
        if (!field.visible)
            continue;
        const QString text = TTorzsEdit::fieldDisplayText(*T, field);
        if (text.isEmpty())
            continue;
        question += field.label() + QStringLiteral(": ") + text + QLatin1Char('\r');
        if (++lines >= DeleteQuestionLines || question.size() > DeleteQuestionLength)
            break;
    }
    // No is the default button; both No and Cancel return false.
    if (Dialogs::instance().yesNoCancel(RaceTexts::DeleteTitle, question, Dialogs::Button::No) != Dialogs::Button::Yes)
        return false;

    // A table without the deleted-mark field has the record removed outright.
    if (!T->field(RaceTexts::DeletedMarkField)) {
        if (!T->remove()) {
            Dialogs::instance().message(T->lastError());
            return false;
        }
        return true;
    }

    // A table that keeps deleted records only marks them; the cursor moves on to a neighbour, found
    // again by its first field after the reload.
    if (!T->edit() || !T->setValue(RaceTexts::DeletedMarkField, true) || !T->post()) {
        // The error text is read before cancel() runs, so the message reports the step that
        // failed.
        const QString error = T->lastError();
        T->cancel();
        Dialogs::instance().message(error);
        return false;
    }
    // On the last record next() stays put, so prior() is used instead: with record 7 of 7 marked,
    // the cursor ends on 6.
    const int marked = T->recNo();
    T->next();
    if (T->recNo() == marked)
        T->prior();
    // The neighbour's first field is used as its key to find it again after the close and reopen.
    const QString keyField = T->fieldAt(0).name;
    const QString key = T->text(keyField);
    T->close();
    if (!T->open()) {
        Dialogs::instance().message(T->lastError());
        return true; // the mark is stored; only the reload failed
    }
    T->locate(keyField, key);
    return true;
}
