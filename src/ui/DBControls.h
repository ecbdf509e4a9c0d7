#pragma once

// Data-aware controls: each shows one field of a data source's current row and writes the operator's
// input back into it. They are small enough to live together; FieldLink does the binding.

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

class DataSet;
class DataSource;
class FieldLink;
class QStandardItemModel;

// Read-only text of a field (start numbers, times, names).
class DBText : public QLabel
{
    Q_OBJECT
public:
    explicit DBText(QWidget *parent = nullptr);
    void bind(DataSource *source, const QString &fieldName);
    FieldLink *link() const { return m_link; }

private:
    FieldLink *m_link;
};

// One-line edit; the text goes into the field when editing finishes (Enter or leaving the control).
class DBEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit DBEdit(QWidget *parent = nullptr);
    void bind(DataSource *source, const QString &fieldName);
    FieldLink *link() const { return m_link; }
    void commit(); // writes pending typing into the field

Q_SIGNALS:
    void editValueChanged();

private:
    void refresh();
    FieldLink *m_link;
    bool m_dirty = false;
    bool m_starting = false; // editing is being started by the operator's typing
};

// Multi-line text; written into the field when the control loses the focus.
class DBMemo : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit DBMemo(QWidget *parent = nullptr);
    void bind(DataSource *source, const QString &fieldName);
    FieldLink *link() const { return m_link; }
    void commit();

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    void refresh();
    FieldLink *m_link;
    bool m_dirty = false;
    bool m_refreshing = false;
};

// Integer spin edit; every change the operator makes is written at once. An empty field shows blank.
class DBSpinEdit : public QSpinBox
{
    Q_OBJECT
public:
    explicit DBSpinEdit(QWidget *parent = nullptr);
    void bind(DataSource *source, const QString &fieldName);
    FieldLink *link() const { return m_link; }

Q_SIGNALS:
    void editValueChanged();

private:
    void refresh();
    FieldLink *m_link;
    bool m_refreshing = false;
};

class DBCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit DBCheckBox(QWidget *parent = nullptr);
    void bind(DataSource *source, const QString &fieldName);
    FieldLink *link() const { return m_link; }

private:
    FieldLink *m_link;
};

// Date and time with a calendar drop-down.
class DBDateEdit : public QDateTimeEdit
{
    Q_OBJECT
public:
    explicit DBDateEdit(QWidget *parent = nullptr);
    void bind(DataSource *source, const QString &fieldName);
    FieldLink *link() const { return m_link; }

private:
    FieldLink *m_link;
    bool m_refreshing = false;
};

// Chooses a key from a list data set: the box shows the first list field of the chosen row, the
// drop-down shows all list fields side by side and follows the list's order.
class DBLookupCombo : public QComboBox
{
    Q_OBJECT
public:
    explicit DBLookupCombo(QWidget *parent = nullptr);
    void bind(DataSource *source, const QString &fieldName);
    // listFields: names separated by ';' ("Rajtszám;Név").
    void setList(DataSource *listSource, const QString &keyField, const QString &listFields);
    void setDropDownWidth(int pixels) { m_dropDownWidth = pixels; }
    FieldLink *link() const { return m_link; }

    void showPopup() override;

private:
    void rebuildList();
    void refresh();

    FieldLink *m_link;
    DataSource *m_listSource = nullptr;
    DataSet *m_listDataSet = nullptr;
    QString m_keyField;
    QStringList m_listFields;
    QStandardItemModel *m_items;
    int m_dropDownWidth = 0;
    bool m_refreshing = false;
};
