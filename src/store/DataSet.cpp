/*
 * Holds every loaded row in memory and shows them through a view of row indexes that the filter
 * and sort rebuild; the current row is an index into that view. Editing moves through Browse, Edit
 * and Insert. edit() keeps a backup of the row for cancel(). append() adds a pending row that
 * stays visible and last until it is posted. post() hands a copy of the values to the subclass's
 * storeRow and writes them back only on success. Lookup fields hold no value of their own: each
 * read asks the other data set, which answers from a per-key-field index built on first use and
 * dropped whenever its rows change.
 */
#include "DataSet.h"

#include "RaceTime.h"
#include "Texts.h"

#include <QCollator>
#include <algorithm>

// Builds a stored field with only name, type and size set; every other member keeps its default.
Field Field::data(const QString &name, FieldType type, int size)
{
    Field f;
    f.name = name;
    f.type = type;
    f.size = size;
    return f;
}

// The value is never stored: each read takes this row's keyField value, finds the lookupDataSet
// row whose lookupKeyField matches it, and returns that row's lookupResultField.
Field Field::lookup(const QString &name, FieldType type, const QString &keyField, DataSet *lookupDataSet,
                    const QString &lookupKeyField, const QString &lookupResultField, int size)
{
    Field f = data(name, type, size);
    f.kind = FieldKind::Lookup;
    f.keyField = keyField;
    f.lookupDataSet = lookupDataSet;
    f.lookupKeyField = lookupKeyField;
    f.lookupResultField = lookupResultField;
    return f;
}

namespace {

// Text used for equality in locate, filters and lookup indexes. A double goes through
// QString::number, so a double 3.0 and an integer 3 both become "3" and match.
QString keyText(const QVariant &v)
{
    if (v.isNull())
        return QString();
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble());
    return v.toString();
}

// Orders two values of one field for sorting: nulls first, numbers numerically, date-times by time,
// text by the user's collation.
int compareValues(const QVariant &a, const QVariant &b, FieldType type)
{
    // With exactly one null, the null value sorts first: a null gives -1, b null gives 1. Two
    // nulls compare equal.
    if (a.isNull() || b.isNull())
        return int(!a.isNull()) - int(!b.isNull());
    switch (type) {
    case FieldType::AutoInc:
    case FieldType::Integer:
    case FieldType::Boolean: {
        const qlonglong x = a.toLongLong(), y = b.toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case FieldType::Float: {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case FieldType::DateTime: {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case FieldType::Text:
    case FieldType::Memo:
        break;
    }
    // Built once and shared by every comparison. Numeric mode sorts "2" before "10" inside text,
    // where plain comparison would not.
    static const QCollator collator = [] {
        QCollator c(QLocale(QLocale::Hungarian, QLocale::Hungary)); // names are Hungarian
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(true);
        return c;
    }();
    return collator.compare(a.toString(), b.toString());
}

// Turns a raw or typed-in value into the field's type, and makes anything that does not convert
// null instead of failing. For an Integer field, "12" becomes 12 and "abc" becomes null.
QVariant coerce(const QVariant &v, FieldType type)
{
    if (v.isNull() || !v.isValid())
        return QVariant();
    switch (type) {
    case FieldType::AutoInc:
    case FieldType::Integer: {
        if (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty())
            return QVariant();
        bool ok = false;
        const int i = v.toInt(&ok);
        return ok ? QVariant(i) : QVariant();
    }
    case FieldType::Float: {
        bool ok = false;
        const double d = v.toDouble(&ok);
        return ok ? QVariant(d) : QVariant();
    }
    case FieldType::Boolean:
        return QVariant(v.toBool());
    case FieldType::DateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case FieldType::Text:
    case FieldType::Memo:
        return QVariant(v.toString());
    }
    return v;
}

} // namespace

DataSet::DataSet(const QString &name, QObject *parent)
    : QObject(parent)
{
    setObjectName(name);
}

DataSet::~DataSet() = default;

// m_dataIndex maps each field position to its slot in the stored row values, with -1 for lookups.
// Fields [data, data, lookup, data] give [0, 1, -1, 2].
void DataSet::setFields(const FieldList &fields)
{
    m_fields = fields;
    m_dataIndex.clear();
    int data = 0;
    for (const Field &f : m_fields)
        m_dataIndex.append(f.isData() ? data++ : -1);
    watchLookupSources();
}

// Disconnecting first removes every earlier connection from the source to this set, so calling
// setFields again does not double the lookupsChanged signals. A self-lookup is skipped.
void DataSet::watchLookupSources()
{
    for (const Field &f : std::as_const(m_fields)) {
        if (!f.isLookup() || !f.lookupDataSet || f.lookupDataSet == this)
            continue;
        DataSet *source = f.lookupDataSet;
        disconnect(source, nullptr, this, nullptr);
        auto changed = [this] { Q_EMIT lookupsChanged(); };
        connect(source, &DataSet::rowsReset, this, changed);
        connect(source, &DataSet::rowChanged, this, changed);
    }
}

// A linear scan; when two names differ only in case, the first one wins.
int DataSet::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const Field *DataSet::field(const QString &name) const
{
    const int i = fieldIndex(name);
    return i < 0 ? nullptr : &m_fields.at(i);
}

QList<int> DataSet::dataFieldIndexes() const
{
    QList<int> result;
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).isData())
            result.append(i);
    return result;
}

// These default hooks load nothing and accept every store and delete, so a set that does not
// override them keeps its rows in memory only.
bool DataSet::loadRows(QList<QVariantList> *, QString *)
{
    return true;
}

bool DataSet::storeRow(QVariantList &, bool, const QVariantList &, QString *)
{
    return true;
}

bool DataSet::removeRow(const QVariantList &, QString *)
{
    return true;
}

// Calling open on a set that is already active returns true without reloading; use requery to
// reload.
bool DataSet::open()
{
    if (isActive())
        return true;
    if (!reload())
        return false;
    setState(State::Browse);
    Q_EMIT rowsReset();
    Q_EMIT currentChanged();
    Q_EMIT afterScroll();
    return true;
}

// Leaves the state untouched; open and requery set it and emit the signals after a successful
// load.
bool DataSet::reload()
{
    QList<QVariantList> loaded;
    QString error;
    if (!loadRows(&loaded, &error)) {
        setError(error);
        return false;
    }
    const QList<int> dataFields = dataFieldIndexes();
    m_rows.clear();
    m_rows.reserve(loaded.size());
    for (QVariantList &values : loaded) {
        // Each loaded row is padded with nulls, or cut, to the number of data fields before its
        // values are coerced to their field types.
        values.resize(dataFields.size());
        for (int d = 0; d < dataFields.size(); ++d)
            values[d] = coerce(values.at(d), m_fields.at(dataFields.at(d)).type);
        m_rows.append(Row{std::move(values)});
    }
    m_pendingRow = -1;
    invalidateLookups();
    rebuildView();
    m_current = m_view.isEmpty() ? -1 : 0;
    return true;
}

void DataSet::close()
{
    if (!isActive())
        return;
    m_rows.clear();
    m_view.clear();
    m_current = -1;
    m_pendingRow = -1;
    invalidateLookups();
    setState(State::Inactive);
    Q_EMIT rowsReset();
    Q_EMIT currentChanged();
}

bool DataSet::requery()
{
    // An unposted edit or insert is discarded here, not stored.
    if (isEditing())
        cancel();
    // Reload in place so bound views see one reset, not a close and an open.
    if (!reload())
        return false;
    setState(State::Browse);
    Q_EMIT rowsReset();
    Q_EMIT currentChanged();
    Q_EMIT afterScroll();
    return true;
}

void DataSet::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged();
}

// Clamps into the view, so on 5 visible rows 7 becomes 4 and -1 becomes 0. afterScroll fires even
// when the row did not move, for example next() on the last row.
void DataSet::setCurrent(int viewRow, bool scrolled)
{
    const int row = m_view.isEmpty() ? -1 : std::clamp(viewRow, 0, int(m_view.size()) - 1);
    const bool moved = row != m_current;
    m_current = row;
    if (moved)
        Q_EMIT currentChanged();
    if (scrolled)
        Q_EMIT afterScroll();
}

// Leaving a row that is being edited stores it first, as data-aware forms expect.
#define POST_BEFORE_MOVE() \
    do { \
        if (isEditing() && !post()) \
            return; \
    } while (false)

void DataSet::first()
{
    POST_BEFORE_MOVE();
    setCurrent(0);
}

void DataSet::last()
{
    POST_BEFORE_MOVE();
    setCurrent(int(m_view.size()) - 1);
}

void DataSet::next()
{
    POST_BEFORE_MOVE();
    setCurrent(m_current + 1);
}

void DataSet::prior()
{
    POST_BEFORE_MOVE();
    setCurrent(m_current - 1);
}

#undef POST_BEFORE_MOVE

// Unlike next and prior, an out-of-range row is refused rather than clamped.
bool DataSet::moveTo(int row)
{
    if (row < 0 || row >= m_view.size())
        return false;
    if (row == m_current)
        return true;
    if (isEditing() && !post())
        return false;
    setCurrent(row);
    return true;
}

// Searches the visible rows only and stops at the first match. A pending edit is posted only once
// a match is found, so a miss leaves the edit open.
bool DataSet::locate(const QString &fieldName, const QVariant &value)
{
    const int f = fieldIndex(fieldName);
    if (f < 0 || !isActive())
        return false;
    const QString wanted = keyText(coerce(value, m_fields.at(f).type));
    for (int r = 0; r < m_view.size(); ++r) {
        if (keyText(rowValue(m_rows.at(m_view.at(r)), f)) == wanted) {
            if (isEditing() && !post())
                return false;
            setCurrent(r);
            return true;
        }
    }
    return false;
}

// A lookup's key field may itself be a lookup; it is resolved by recursion through rowValue.
QVariant DataSet::rowValue(const Row &row, int fieldIndex) const
{
    const Field &f = m_fields.at(fieldIndex);
    if (f.isData())
        return row.values.value(m_dataIndex.at(fieldIndex));
    if (!f.lookupDataSet)
        return QVariant();
    const int key = this->fieldIndex(f.keyField);
    if (key < 0)
        return QVariant();
    return f.lookupDataSet->lookup(f.lookupKeyField, rowValue(row, key), f.lookupResultField);
}

QVariant DataSet::value(const QString &fieldName) const
{
    const int f = fieldIndex(fieldName);
    if (f < 0 || m_current < 0)
        return QVariant();
    return rowValue(m_rows.at(m_view.at(m_current)), f);
}

QString DataSet::text(const QString &fieldName) const
{
    const int f = fieldIndex(fieldName);
    if (f < 0 || m_current < 0)
        return QString();
    return displayText(m_fields.at(f), value(fieldName));
}

QVariant DataSet::valueAt(int row, int fieldIndex) const
{
    if (row < 0 || row >= m_view.size() || fieldIndex < 0 || fieldIndex >= m_fields.size())
        return QVariant();
    return rowValue(m_rows.at(m_view.at(row)), fieldIndex);
}

QString DataSet::textAt(int row, int fieldIndex) const
{
    if (fieldIndex < 0 || fieldIndex >= m_fields.size())
        return QString();
    return displayText(m_fields.at(fieldIndex), valueAt(row, fieldIndex));
}

QString DataSet::displayText(const Field &field, const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return QString();
    switch (field.type) {
    case FieldType::DateTime:
        return RaceTime::format(value, field.displayFormat);
    case FieldType::Boolean:
        return value.toBool() ? QStringLiteral("Igen") : QStringLiteral("Nem");
    case FieldType::Float:
        return QString::number(value.toDouble());
    default:
        return value.toString();
    }
}

// Only data fields can be written, and the value is coerced first. The extra null check treats
// null and a zero-like value as different; an unchanged value returns true without any signal.
bool DataSet::setValue(const QString &fieldName, const QVariant &value)
{
    const int f = fieldIndex(fieldName);
    if (f < 0) {
        setError(Texts::DataSetNoSuchField.arg(name(), fieldName));
        return false;
    }
    if (!isEditing() || m_current < 0) {
        setError(Texts::DataSetNotEditing.arg(name()));
        return false;
    }
    const int d = m_dataIndex.at(f);
    if (d < 0) {
        setError(Texts::DataSetFieldReadOnly.arg(name(), fieldName));
        return false;
    }
    Row &row = m_rows[m_view.at(m_current)];
    const QVariant v = coerce(value, m_fields.at(f).type);
    if (row.values.at(d) == v && row.values.at(d).isNull() == v.isNull())
        return true;
    row.values[d] = v;
    Q_EMIT fieldChanged(f);
    // Lookup fields keyed by this field change with it.
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).isLookup() && m_fields.at(i).keyField.compare(fieldName, Qt::CaseInsensitive) == 0)
            Q_EMIT fieldChanged(i);
    return true;
}

// The new row is all nulls and is added at the end of the view whatever the filter or sort;
// rebuildView and the sort keep it there until post or cancel.
bool DataSet::append()
{
    if (!isActive()) {
        setError(Texts::DataSetClosed.arg(name()));
        return false;
    }
    if (isEditing() && !post())
        return false;
    Q_EMIT beforeInsert();
    Row row;
    row.values.resize(dataFieldIndexes().size());
    m_rows.append(row);
    m_pendingRow = int(m_rows.size()) - 1;
    m_view.append(m_pendingRow);
    m_editBackup.clear();
    m_current = int(m_view.size()) - 1;
    // The new row is current and inserting before anyone hears of it: a bound control refreshing on
    // any of these signals sees the row it is about to fill, and keeps what the operator is typing.
    setState(State::Insert);
    Q_EMIT rowsReset();
    Q_EMIT currentChanged();
    Q_EMIT afterInsert();
    Q_EMIT afterScroll();
    return true;
}

// The backup is what cancel() restores.
bool DataSet::edit()
{
    if (!isActive()) {
        setError(Texts::DataSetClosed.arg(name()));
        return false;
    }
    if (isEditing())
        return true;
    if (m_view.isEmpty())
        return append();
    m_editBackup = m_rows.at(m_view.at(m_current)).values;
    setState(State::Edit);
    return true;
}

// storeRow gets a copy, so it may fill in an auto-increment value. On failure the row, its edited
// values and the Edit or Insert state all remain, so the operator can correct the row and post
// again.
bool DataSet::post()
{
    if (!isEditing())
        return true;
    const int rowIndex = m_view.at(m_current);
    const bool inserting = m_state == State::Insert;
    QVariantList values = m_rows.at(rowIndex).values;
    QString error;
    if (!storeRow(values, inserting, m_editBackup, &error)) {
        setError(error);
        return false;
    }
    m_rows[rowIndex].values = values;
    m_pendingRow = -1;
    m_editBackup.clear();
    invalidateLookups();
    setState(State::Browse);
    // With no sort, a new row that fails the filter leaves the view, and the current row steps
    // onto the one that is now last.
    if (inserting && m_sort.trimmed().isEmpty()) {
        // Unsorted: the new row stays last; the filter alone decides whether it is seen.
        if (!rowPasses(m_rows.at(rowIndex))) {
            m_view.removeAt(m_current);
            m_current = std::min(m_current, int(m_view.size()) - 1);
            Q_EMIT rowsReset();
            Q_EMIT currentChanged();
        } else {
            Q_EMIT rowChanged(m_current);
        }
    } else if (inserting || !m_sort.isEmpty() || m_filtered) {
        // The row may belong elsewhere (sort) or nowhere (filter): rebuild and stand on it.
        rebuildView();
        const int at = int(m_view.indexOf(rowIndex));
        m_current = at >= 0 ? at : std::min(m_current, int(m_view.size()) - 1);
        Q_EMIT rowsReset();
        Q_EMIT currentChanged();
    } else {
        Q_EMIT rowChanged(m_current);
    }
    Q_EMIT afterPost();
    return true;
}

void DataSet::cancel()
{
    if (!isEditing())
        return;
    if (m_state == State::Insert) {
        const int rowIndex = m_pendingRow;
        // The pending row is always last in m_rows, because append adds it there. Removing it
        // shifts no other index, and the lookup cache, which never holds it, stays valid.
        m_rows.removeAt(rowIndex);
        m_pendingRow = -1;
        rebuildView();
        m_current = m_view.isEmpty() ? -1 : int(m_view.size()) - 1;
        setState(State::Browse);
        Q_EMIT rowsReset();
        Q_EMIT currentChanged();
        Q_EMIT afterScroll();
        return;
    }
    m_rows[m_view.at(m_current)].values = m_editBackup;
    m_editBackup.clear();
    setState(State::Browse);
    Q_EMIT rowChanged(m_current);
    // Every field is announced so that bound controls reload the restored values.
    for (int f = 0; f < m_fields.size(); ++f)
        Q_EMIT fieldChanged(f);
}

bool DataSet::remove()
{
    if (!isActive() || m_current < 0) {
        setError(Texts::DataSetNothingToDelete.arg(name()));
        return false;
    }
    if (m_state == State::Insert) {
        cancel();
        return true;
    }
    // Cancelling first passes the stored values, not the half-edited ones, to removeRow.
    if (m_state == State::Edit)
        cancel();
    const int rowIndex = m_view.at(m_current);
    QString error;
    if (!removeRow(m_rows.at(rowIndex).values, &error)) {
        setError(error);
        return false;
    }
    const int keep = m_current;
    m_rows.removeAt(rowIndex);
    invalidateLookups();
    rebuildView();
    // The cursor keeps its view position, clamped. Deleting the third of 3 rows leaves it on the
    // new second and last row.
    m_current = m_view.isEmpty() ? -1 : std::min(keep, int(m_view.size()) - 1);
    Q_EMIT rowsReset();
    Q_EMIT currentChanged();
    Q_EMIT afterScroll();
    return true;
}

void DataSet::setFilter(const QString &filter)
{
    if (m_filter == filter)
        return;
    m_filter = filter;
    // A filter change while filtering is off is only remembered and takes effect at
    // setFiltered(true).
    if (m_filtered && isActive()) {
        rebuildView();
        m_current = m_view.isEmpty() ? -1 : 0;
        Q_EMIT rowsReset();
        Q_EMIT currentChanged();
        Q_EMIT afterScroll();
    }
}

void DataSet::setFiltered(bool on)
{
    if (m_filtered == on)
        return;
    m_filtered = on;
    if (isActive()) {
        rebuildView();
        m_current = m_view.isEmpty() ? -1 : 0;
        Q_EMIT rowsReset();
        Q_EMIT currentChanged();
        Q_EMIT afterScroll();
    }
}

void DataSet::setSort(const QString &sort)
{
    if (m_sort == sort)
        return;
    // If the pending edit cannot be posted, the sort stays as it was.
    if (isEditing() && !post())
        return;
    m_sort = sort;
    if (!isActive())
        return;
    // The same stored row remains current after re-sorting, found again by its m_rows index.
    const int keep = m_current >= 0 ? m_view.at(m_current) : -1;
    rebuildView();
    m_current = keep >= 0 ? int(m_view.indexOf(keep)) : (m_view.isEmpty() ? -1 : 0);
    Q_EMIT rowsReset();
    Q_EMIT currentChanged();
}

// Only "Field=Value" is understood. Without '=', every row passes; with an unknown field, none
// does. "Id=7" keeps rows whose Id is 7. A leading quote strips the first and last characters.
bool DataSet::rowPasses(const Row &row) const
{
    if (!m_filtered || m_filter.trimmed().isEmpty())
        return true;
    const qsizetype eq = m_filter.indexOf(QLatin1Char('='));
    if (eq < 0)
        return true;
    const int f = fieldIndex(m_filter.left(eq).trimmed());
    if (f < 0)
        return false;
    QString wanted = m_filter.mid(eq + 1).trimmed();
    if (wanted.size() >= 2 && (wanted.startsWith(QLatin1Char('\'')) || wanted.startsWith(QLatin1Char('"'))))
        wanted = wanted.mid(1, wanted.size() - 2);
    return keyText(rowValue(row, f)) == keyText(coerce(wanted, m_fields.at(f).type));
}

// The pending row is kept whatever the filter. A sort field that is unknown leaves rows in load
// order.
void DataSet::rebuildView()
{
    m_view.clear();
    for (int i = 0; i < m_rows.size(); ++i)
        if (i == m_pendingRow || rowPasses(m_rows.at(i)))
            m_view.append(i);

    QString sortField = m_sort.trimmed();
    bool descending = false;
    // The suffix is matched without regard to case: "Time desc" sorts on Time, descending. Nulls
    // then come last.
    if (sortField.endsWith(QLatin1String(" DESC"), Qt::CaseInsensitive)) {
        descending = true;
        sortField.chop(5);
        sortField = sortField.trimmed();
    }
    const int f = sortField.isEmpty() ? -1 : fieldIndex(sortField);
    if (f < 0)
        return;
    const FieldType type = m_fields.at(f).type;
    // Sort keys are computed once per row and indexed by m_rows position, so lookup values are not
    // recomputed at every comparison. stable_sort keeps load order among ties.
    QList<QVariant> keys(m_rows.size());
    for (int i : std::as_const(m_view))
        keys[i] = rowValue(m_rows.at(i), f);
    std::stable_sort(m_view.begin(), m_view.end(), [&](int a, int b) {
        // The pending row compares after every other row, so it ends last in either direction.
        if (a == m_pendingRow || b == m_pendingRow)
            return b == m_pendingRow && a != m_pendingRow; // the row being inserted stays last
        const int c = compareValues(keys.at(a), keys.at(b), type);
        return descending ? c > 0 : c < 0;
    });
}

void DataSet::invalidateLookups()
{
    m_lookupIndex.clear();
}

// One index per key field, named in lower case, is built from all rows, ignoring the filter but
// skipping the pending row. When keys repeat, the later row wins, because insert replaces the
// earlier entry.
QVariant DataSet::lookup(const QString &keyField, const QVariant &key, const QString &resultField) const
{
    if (key.isNull() || !isActive())
        return QVariant();
    const int k = fieldIndex(keyField);
    const int r = fieldIndex(resultField);
    if (k < 0 || r < 0)
        return QVariant();
    const QString cacheKey = keyField.toLower();
    auto it = m_lookupIndex.find(cacheKey);
    if (it == m_lookupIndex.end()) {
        QHash<QString, int> index;
        for (int i = 0; i < m_rows.size(); ++i)
            if (i != m_pendingRow)
                index.insert(keyText(rowValue(m_rows.at(i), k)), i);
        it = m_lookupIndex.insert(cacheKey, index);
    }
    const auto row = it->constFind(keyText(key));
    if (row == it->constEnd())
        return QVariant();
    return rowValue(m_rows.at(*row), r);
}

DataSource::DataSource(const QString &name, DataSet *dataSet, QObject *parent)
    : QObject(parent)
    , m_dataSet(dataSet)
{
    setObjectName(name);
}

// Emits only on a real change.
void DataSource::setDataSet(DataSet *dataSet)
{
    if (m_dataSet == dataSet)
        return;
    m_dataSet = dataSet;
    Q_EMIT dataSetChanged();
}
