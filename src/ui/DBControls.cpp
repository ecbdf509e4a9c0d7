#include "DBControls.h"

#include "AccessibleLabel.h"
#include "DataSet.h"
#include "FieldLink.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <climits>

DBText::DBText(QWidget *parent)
    : QLabel(parent)
    , m_link(new FieldLink(this, [this] {
        const QString shown = m_link->text();
        if (shown == text())
            return;
        setText(shown);
        AccessibleLabel::textChanged(this);
    }))
{
    AccessibleLabel::install(); // a named DBText exposes its text as its value
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWordWrap(false);
    setTextFormat(Qt::PlainText); // a field's value is text, never markup (a name may hold '<')
}

void DBText::bind(DataSource *source, const QString &fieldName)
{
    m_link->setFieldName(fieldName);
    m_link->setDataSource(source);
}

DBEdit::DBEdit(QWidget *parent)
    : QLineEdit(parent)
    , m_link(new FieldLink(this, [this] { refresh(); }))
{
    connect(this, &QLineEdit::textEdited, this, [this] {
        // Mark the typing before editing starts, so the refresh that the state change brings keeps it.
        m_dirty = true;
        if (DataSet *ds = m_link->dataSet(); ds && ds->isActive() && !ds->isEditing())
            ds->edit();
    });
    connect(this, &QLineEdit::editingFinished, this, &DBEdit::commit);
}

void DBEdit::bind(DataSource *source, const QString &fieldName)
{
    m_link->setFieldName(fieldName);
    m_link->setDataSource(source);
}

void DBEdit::refresh()
{
    if (m_dirty && m_link->dataSet() && m_link->dataSet()->isEditing())
        return; // do not overwrite what the operator is typing; commit() writes it
    m_dirty = false;
    const Field *f = m_link->field();
    if (f && (f->type == FieldType::Text) && f->size > 0)
        setMaxLength(f->size);
    setText(m_link->value().isNull() ? QString() : m_link->value().toString());
}

void DBEdit::commit()
{
    if (!m_dirty)
        return;
    m_dirty = false;
    if (m_link->write(text().isEmpty() ? QVariant() : QVariant(text())))
        Q_EMIT editValueChanged();
}

DBMemo::DBMemo(QWidget *parent)
    : QPlainTextEdit(parent)
    , m_link(new FieldLink(this, [this] { refresh(); }))
{
    // Tab moves on to the next control (the form's buttons too); Enter still starts a new line.
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (m_refreshing || !hasFocus())
            return;
        m_dirty = true;
        if (DataSet *ds = m_link->dataSet(); ds && ds->isActive() && !ds->isEditing())
            ds->edit();
    });
}

void DBMemo::bind(DataSource *source, const QString &fieldName)
{
    m_link->setFieldName(fieldName);
    m_link->setDataSource(source);
}

void DBMemo::refresh()
{
    if (m_dirty && m_link->dataSet() && m_link->dataSet()->isEditing())
        return;
    m_dirty = false;
    const QString text = m_link->text();
    if (toPlainText() != text) {
        m_refreshing = true; // showing the field is not typing
        setPlainText(text);
        m_refreshing = false;
    }
}

void DBMemo::commit()
{
    if (!m_dirty)
        return;
    m_dirty = false;
    const QString text = toPlainText();
    m_link->write(text.isEmpty() ? QVariant() : QVariant(text));
}

void DBMemo::focusOutEvent(QFocusEvent *event)
{
    commit();
    QPlainTextEdit::focusOutEvent(event);
}

DBSpinEdit::DBSpinEdit(QWidget *parent)
    : QSpinBox(parent)
    , m_link(new FieldLink(this, [this] { refresh(); }))
{
    setRange(INT_MIN, INT_MAX);
    setSpecialValueText(QStringLiteral(" ")); // the minimum stands for an empty field
    // The value follows the text only when the operator confirms it; until then the text is the
    // operator's alone.
    setKeyboardTracking(false);
    connect(lineEdit(), &QLineEdit::textEdited, this, &DBSpinEdit::startTyping);
    connect(this, &QSpinBox::valueChanged, this, [this] {
        if (!m_refreshing)
            startTyping(); // a step with the arrows or the wheel
    });
    connect(this, &QAbstractSpinBox::editingFinished, this, &DBSpinEdit::commit);
}

void DBSpinEdit::bind(DataSource *source, const QString &fieldName)
{
    m_link->setFieldName(fieldName);
    m_link->setDataSource(source);
}

void DBSpinEdit::startTyping()
{
    // Marked before editing starts, so the refresh that the state change brings keeps the typing.
    m_dirty = true;
    if (DataSet *ds = m_link->dataSet(); ds && ds->isActive() && !ds->isEditing())
        ds->edit();
}

void DBSpinEdit::refresh()
{
    if (m_dirty && m_link->dataSet() && m_link->dataSet()->isEditing())
        return; // do not overwrite what the operator is typing; commit() writes it
    m_dirty = false;
    m_refreshing = true;
    const QVariant v = m_link->value();
    setValue(v.isNull() ? minimum() : v.toInt());
    m_refreshing = false;
}

void DBSpinEdit::commit()
{
    if (!m_dirty)
        return;
    interpretText(); // typing not confirmed by Enter or the focus (a closing window) is taken too
    m_dirty = false;
    const int v = value();
    if (m_link->write(v == minimum() ? QVariant() : QVariant(v)))
        Q_EMIT editValueChanged();
}

DBCheckBox::DBCheckBox(QWidget *parent)
    : QCheckBox(parent)
    , m_link(new FieldLink(this, [this] { setChecked(m_link->value().toBool()); }))
{
    connect(this, &QCheckBox::clicked, this, [this](bool on) { m_link->write(on); });
}

void DBCheckBox::bind(DataSource *source, const QString &fieldName)
{
    m_link->setFieldName(fieldName);
    m_link->setDataSource(source);
}

DBDateEdit::DBDateEdit(QWidget *parent)
    : QDateTimeEdit(parent)
    , m_link(new FieldLink(this, [this] {
        m_refreshing = true;
        const QDateTime v = m_link->value().toDateTime();
        setDateTime(v.isValid() ? v : QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
        m_refreshing = false;
    }))
{
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("yyyy.MM.dd. HH:mm:ss"));
    connect(this, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime &v) {
        if (!m_refreshing)
            m_link->write(v);
    });
}

void DBDateEdit::bind(DataSource *source, const QString &fieldName)
{
    m_link->setFieldName(fieldName);
    m_link->setDataSource(source);
}

DBLookupCombo::DBLookupCombo(QWidget *parent)
    : QComboBox(parent)
    , m_link(new FieldLink(this, [this] { refresh(); }))
    , m_items(new QStandardItemModel(this))
{
    setModel(m_items);
    auto *view = new QTableView(this);
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setShowGrid(false);
    view->horizontalHeader()->setStretchLastSection(true);
    setView(view);
    connect(this, &QComboBox::activated, this, [this](int row) {
        if (m_refreshing || row < 0)
            return;
        m_link->write(m_items->item(row, 0)->data(Qt::UserRole));
    });
}

void DBLookupCombo::bind(DataSource *source, const QString &fieldName)
{
    m_link->setFieldName(fieldName);
    m_link->setDataSource(source);
}

void DBLookupCombo::setList(DataSource *listSource, const QString &keyField, const QString &listFields)
{
    m_listSource = listSource;
    m_keyField = keyField;
    m_listFields = listFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    m_listDataSet = listSource ? listSource->dataSet() : nullptr;
    if (m_listDataSet) {
        connect(m_listDataSet, &DataSet::rowsReset, this, &DBLookupCombo::rebuildList);
        connect(m_listDataSet, &DataSet::rowChanged, this, &DBLookupCombo::rebuildList);
    }
    rebuildList();
}

void DBLookupCombo::rebuildList()
{
    m_refreshing = true;
    m_items->clear();
    if (m_listDataSet && m_listDataSet->isActive()) {
        const int key = m_listDataSet->fieldIndex(m_keyField);
        QList<int> shown;
        for (const QString &name : std::as_const(m_listFields))
            shown << m_listDataSet->fieldIndex(name);
        for (int r = 0; r < m_listDataSet->recordCount(); ++r) {
            if (m_listDataSet->state() == DataSet::State::Insert && r == m_listDataSet->recNo())
                continue; // a row being entered is not a choice yet
            QList<QStandardItem *> row;
            for (int f : std::as_const(shown))
                row << new QStandardItem(m_listDataSet->textAt(r, f));
            if (row.isEmpty())
                continue;
            row.first()->setData(m_listDataSet->valueAt(r, key), Qt::UserRole);
            m_items->appendRow(row);
        }
    }
    m_refreshing = false;
    refresh();
}

void DBLookupCombo::refresh()
{
    m_refreshing = true;
    const QVariant key = m_link->value();
    int found = -1;
    if (!key.isNull())
        for (int r = 0; r < m_items->rowCount(); ++r)
            if (m_items->item(r, 0)->data(Qt::UserRole).toString() == key.toString()) {
                found = r;
                break;
            }
    setCurrentIndex(found);
    m_refreshing = false;
}

void DBLookupCombo::showPopup()
{
    if (auto *table = qobject_cast<QTableView *>(view())) {
        table->resizeColumnsToContents();
        table->horizontalHeader()->setStretchLastSection(true);
        if (m_dropDownWidth > 0)
            table->setMinimumWidth(m_dropDownWidth);
    }
    QComboBox::showPopup();
    // Enter takes the list's current row: with nothing chosen yet that is the first row, so it is
    // shown highlighted like any chosen row, and the arrow keys move on from the row the operator sees.
    if (currentIndex() < 0 && count() > 0) {
        const QModelIndex first = m_items->index(0, modelColumn());
        view()->selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}

void commitPendingEdits(QWidget *root)
{
    for (DBEdit *edit : root->findChildren<DBEdit *>())
        edit->commit();
    for (DBSpinEdit *spin : root->findChildren<DBSpinEdit *>())
        spin->commit();
    for (DBMemo *memo : root->findChildren<DBMemo *>())
        memo->commit();
}
