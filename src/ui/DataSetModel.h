#pragma once

#include <QAbstractTableModel>
#include <QPointer>

#include "DataSet.h"


// Shows the visible fields of a data source's data set as table columns, in field order, titled by
// their display labels. Follows the data set as it loads, edits, posts, filters and re-sorts.
class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DataSetModel(QObject *parent = nullptr);

    void setDataSource(DataSource *source);
    DataSource *dataSource() const { return m_source; }
    DataSet *dataSet() const;
    int fieldIndexOfColumn(int column) const { return m_columns.value(column, -1); }
    int columnOfField(const QString &fieldName) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void attach();
    void reset();

    QPointer<DataSource> m_source;
    QPointer<DataSet> m_dataSet;
    QList<int> m_columns; // field index per column
    int m_rows = 0;
    QList<QMetaObject::Connection> m_connections;
};
