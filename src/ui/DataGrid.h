#pragma once

#include <QTableView>

class DataSetModel;
class DataSource;

// A read-only grid of a data source: the visible fields as columns, column titles drawn as buttons
// (a click is offered as titleClicked with the column's field name), and the grid's current row kept
// in step with the data set's current row in both directions.
class DataGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);

    void setDataSource(DataSource *source);
    DataSource *dataSource() const;
    DataSetModel *dataModel() const { return m_model; }

Q_SIGNALS:
    void titleClicked(const QString &fieldName);

private:
    void syncFromDataSet();
    void applyColumnWidths();

    DataSetModel *m_model;
    bool m_syncing = false;
};
