/*
 * Shows the data set of a DataSource as a flat table: one column per visible field, with m_columns
 * mapping column to field index, and one row per record while the data set is active. attach
 * follows the source to each new data set by dropping the old connections and hooking the new
 * set's signals. Row and field changes become dataChanged over the affected cells. A row reset, a
 * close or a destroyed data set resets the model. reset rereads the visible fields and the record
 * count between beginResetModel and endResetModel.
 */
#include "DataSetModel.h"

#include "DataSet.h"

DataSetModel::DataSetModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

DataSet *DataSetModel::dataSet() const
{
    return m_dataSet;
}

void DataSetModel::setDataSource(DataSource *source)
{
    // The old source must stop calling attach, or a data set it swaps in would replace this
    // model's.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (m_source)
        connect(m_source, &DataSource::dataSetChanged, this, &DataSetModel::attach);
    attach();
}

void DataSetModel::attach()
{
    // m_connections holds only the data set's connections; the source's dataSetChanged link stays.
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_dataSet = m_source ? m_source->dataSet() : nullptr;
    if (m_dataSet) {
        DataSet *ds = m_dataSet;
        m_connections << connect(ds, &DataSet::rowsReset, this, &DataSetModel::reset)
                      << connect(ds, &DataSet::stateChanged, this, [this] {
                             // A closed data set has no rows, whatever it held.
                             if (!m_dataSet->isActive() && m_rows != 0)
                                 reset();
                         })
                      << connect(ds, &DataSet::rowChanged, this, [this](int row) {
                             // The row is checked against the cached m_rows, because the data set
                             // may report a row the model has not counted yet.
                             if (row >= 0 && row < m_rows && !m_columns.isEmpty())
                                 Q_EMIT dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
                         })
                      << connect(ds, &DataSet::fieldChanged, this, [this](int field) {
                             // fieldChanged concerns the current record, so its row is recNo; a
                             // hidden field has no column and gives -1.
                             const int row = m_dataSet->recNo();
                             const int column = int(m_columns.indexOf(field));
                             if (row >= 0 && row < m_rows && column >= 0)
                                 Q_EMIT dataChanged(index(row, column), index(row, column));
                         })
                      << connect(ds, &DataSet::lookupsChanged, this, [this] {
                             if (m_rows > 0 && !m_columns.isEmpty())
                                 Q_EMIT dataChanged(index(0, 0), index(m_rows - 1, int(m_columns.size()) - 1));
                         })
                      << connect(ds, &QObject::destroyed, this, [this] { setDataSource(nullptr); });
    }
    reset();
}

void DataSetModel::reset()
{
    beginResetModel();
    m_columns.clear();
    m_rows = 0;
    if (m_dataSet) {
        for (int f = 0; f < m_dataSet->fieldCount(); ++f)
            if (m_dataSet->fieldAt(f).visible)
                m_columns.append(f);
        // A closed data set keeps its fields as columns but shows no rows.
        m_rows = m_dataSet->isActive() ? m_dataSet->recordCount() : 0;
    }
    endResetModel();
}

int DataSetModel::columnOfField(const QString &fieldName) const
{
    if (!m_dataSet)
        return -1;
    // Gives -1 when the field has no column, for example a hidden one.
    return int(m_columns.indexOf(m_dataSet->fieldIndex(fieldName)));
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    // IndexIsValid also rejects an index from another model or outside the current row and column
    // counts.
    if (!m_dataSet || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return QVariant();
    const int field = m_columns.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return m_dataSet->textAt(index.row(), field);
    case Qt::TextAlignmentRole: {
        const FieldType type = m_dataSet->fieldAt(field).type;
        const bool numeric = type == FieldType::Integer || type == FieldType::AutoInc || type == FieldType::Float;
        return QVariant::fromValue(Qt::AlignVCenter | (numeric ? Qt::AlignRight : Qt::AlignLeft));
    }
    default:
        return QVariant();
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and sections outside the visible fields get the base class's header.
    if (orientation != Qt::Horizontal || !m_dataSet || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return m_dataSet->fieldAt(m_columns.at(section)).label();
    return QVariant();
}
