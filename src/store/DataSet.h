#pragma once

#include "Field.h"

#include <QHash>
#include <QObject>
#include <QVariant>

// A named set of rows with persistent field definitions and a current row, the way a form
// designer's data-aware components see a table or a query. Rows are held in memory (a static
// cursor); subclasses load and store them (TableDataSet, QueryDataSet) or keep them in memory only
// (MemDataSet).
//
// Values of the current row are read and written by field name (names compare without regard to
// case). A write needs the Edit or Insert state; post() hands the row to the subclass to store.
// Lookup fields are computed from their lookup data set at every read.
//
// Operations that can fail return false and leave the message in lastError(); nothing throws.
class DataSet : public QObject
{
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

    explicit DataSet(const QString &name, QObject *parent = nullptr);
    ~DataSet() override;

    QString name() const { return objectName(); }

    // Field definitions; set before the first open.
    void setFields(const FieldList &fields);
    const FieldList &fields() const { return m_fields; }
    int fieldCount() const { return int(m_fields.size()); }
    int fieldIndex(const QString &name) const; // -1 when missing
    const Field *field(const QString &name) const;
    const Field &fieldAt(int index) const { return m_fields.at(index); }

    // Life cycle.
    bool open();
    void close();
    bool requery(); // reloads the rows and stands on the first one
    bool isActive() const { return m_state != State::Inactive; }
    State state() const { return m_state; }
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }
    QString lastError() const { return m_lastError; }

    // Cursor over the visible rows (after filter and sort).
    int recordCount() const { return int(m_view.size()); }
    bool isEmpty() const { return m_view.isEmpty(); }
    int recNo() const { return m_current; } // 0-based; -1 when empty
    void first();
    void last();
    void next();
    void prior();
    bool moveTo(int row);
    bool locate(const QString &fieldName, const QVariant &value);

    // Current row.
    QVariant value(const QString &fieldName) const;
    QString text(const QString &fieldName) const; // display text, as a grid shows it
    bool setValue(const QString &fieldName, const QVariant &value);

    // Any visible row, for grids.
    QVariant valueAt(int row, int fieldIndex) const;
    QString textAt(int row, int fieldIndex) const;
    static QString displayText(const Field &field, const QVariant &value);

    // Editing.
    bool append(); // before-insert, new row at the end, Insert state, after-insert, after-scroll
    bool edit();   // on an empty data set this appends instead
    bool post();
    void cancel();
    bool remove(); // deletes the current row

    // Filter "Field=Value", applied while filtered is on; sort "Field" or "Field DESC".
    void setFilter(const QString &filter);
    QString filter() const { return m_filter; }
    void setFiltered(bool on);
    bool isFiltered() const { return m_filtered; }
    void setSort(const QString &sort);
    QString sort() const { return m_sort; }

    // For lookup fields of other data sets: the value of resultField in the row (among all rows,
    // filter ignored) whose keyField equals key; null when none.
    QVariant lookup(const QString &keyField, const QVariant &key, const QString &resultField) const;

Q_SIGNALS:
    // Events with the names of the window designs.
    void beforeInsert();
    void afterInsert();
    void afterScroll();
    void afterPost();
    // What bound controls and grid models follow.
    void stateChanged();
    void currentChanged();        // another row became current
    void fieldChanged(int field); // a value of the current row was written
    void rowChanged(int row);     // a visible row's values changed (posted, cancelled)
    void rowsReset();             // rows were loaded, added, removed, filtered or re-sorted
    void lookupsChanged();        // a lookup data set changed: lookup values may differ

protected:
    // Subclasses load and store rows. A row is the list of data-field values in field order.
    virtual bool loadRows(QList<QVariantList> *rows, QString *error);
    // Stores a new (inserting) or changed row; may fill in the auto-increment value.
    virtual bool storeRow(QVariantList &values, bool inserting, const QVariantList &oldValues, QString *error);
    virtual bool removeRow(const QVariantList &values, QString *error);

    int dataIndex(int fieldIndex) const { return m_dataIndex.at(fieldIndex); } // -1 for lookups
    QList<int> dataFieldIndexes() const;
    void setError(const QString &error) { m_lastError = error; }

private:
    struct Row
    {
        QVariantList values;
    };

    bool reload(); // loads every row and stands on the first
    QVariant rowValue(const Row &row, int fieldIndex) const;
    void rebuildView();
    bool rowPasses(const Row &row) const;
    void setState(State state);
    void setCurrent(int viewRow, bool scrolled = true);
    void invalidateLookups();
    void watchLookupSources();

    FieldList m_fields;
    QList<int> m_dataIndex;
    QList<Row> m_rows;   // every loaded row, in load order
    QList<int> m_view;   // indexes into m_rows, filtered and sorted
    int m_current = -1;  // index into m_view
    State m_state = State::Inactive;
    int m_pendingRow = -1;     // m_rows index of the row being inserted
    QVariantList m_editBackup; // values before edit(), for cancel()
    QString m_filter;
    bool m_filtered = false;
    QString m_sort;
    QString m_lastError;
    mutable QHash<QString, QHash<QString, int>> m_lookupIndex; // "key|" -> key text -> row
};

// Names a data set for bound controls: CsuszokS points at CsuszokT.
class DataSource : public QObject
{
    Q_OBJECT
public:
    explicit DataSource(const QString &name, DataSet *dataSet = nullptr, QObject *parent = nullptr);
    DataSet *dataSet() const { return m_dataSet; }
    void setDataSet(DataSet *dataSet);

Q_SIGNALS:
    void dataSetChanged();

private:
    DataSet *m_dataSet = nullptr;
};

// A data set that lives in memory only (the current-runner records, the archive dialog's record).
class MemDataSet : public DataSet
{
    Q_OBJECT
public:
    using DataSet::DataSet;
};
