/*
 * A read-only, single-selection table over a DataSetModel that keeps its current row matched to
 * the data set's current row in both directions and sizes its columns from the fields.
 * setDataSource hands the source to the model and connects the data set's currentChanged to
 * syncFromDataSet. Each model reset reapplies the column widths and resyncs the row. A row the
 * operator picks is requested from the data set with moveTo, and m_syncing stops the grid's own
 * row changes from being sent back as moves.
 */
#include "DataGrid.h"

#include "DataSet.h"
#include "DataSetModel.h"

#include <QHeaderView>

DataGrid::DataGrid(QWidget *parent)
    : QTableView(parent)
    , m_model(new DataSetModel(this))
{
    setModel(m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(false);
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    // Columns hold only visible fields, so the clicked column is mapped back to its field index
    // before the name is taken.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        DataSet *ds = m_model->dataSet();
        const int field = m_model->fieldIndexOfColumn(column);
        if (ds && field >= 0)
            Q_EMIT titleClicked(ds->fieldAt(field).name);
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        applyColumnWidths();
        syncFromDataSet();
    });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        DataSet *ds = m_model->dataSet();
        // When the row already equals recNo the move has already happened, for example because
        // syncFromDataSet set it.
        if (m_syncing || !ds || !current.isValid() || current.row() == ds->recNo())
            return;
        if (!ds->moveTo(current.row()))
            syncFromDataSet(); // the data set refused to leave its row: show where it stands
    });
}

void DataGrid::setDataSource(DataSource *source)
{
    if (DataSet *old = m_model->dataSet())
        disconnect(old, nullptr, this, nullptr);
    m_model->setDataSource(source);
    if (source)
        connect(source, &DataSource::dataSetChanged, this, [this] {
            if (DataSet *ds = m_model->dataSet())
                connect(ds, &DataSet::currentChanged, this, &DataGrid::syncFromDataSet, Qt::UniqueConnection);
        });
    if (DataSet *ds = m_model->dataSet())
        connect(ds, &DataSet::currentChanged, this, &DataGrid::syncFromDataSet, Qt::UniqueConnection);
    applyColumnWidths();
    syncFromDataSet();
}

DataSource *DataGrid::dataSource() const
{
    return m_model->dataSource();
}

void DataGrid::syncFromDataSet()
{
    DataSet *ds = m_model->dataSet();
    const int row = ds ? ds->recNo() : -1;
    // Nothing is selected while there is no current record or while the model has not yet caught
    // up with the record count.
    if (row < 0 || row >= m_model->rowCount() || m_model->columnCount() == 0)
        return;
    m_syncing = true;
    // The operator's column is kept; with no current cell, column 0 is used.
    const QModelIndex idx = m_model->index(row, std::max(0, currentIndex().column()));
    selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_syncing = false;
}

void DataGrid::applyColumnWidths()
{
    DataSet *ds = m_model->dataSet();
    if (!ds)
        return;
    const int charWidth = fontMetrics().averageCharWidth();
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const Field &f = ds->fieldAt(m_model->fieldIndexOfColumn(c));
        int chars = f.displayWidth;
        // With no display width, a Text field of size 50 gets 30 characters, size 2 gets 4, a Memo
        // field gets 30, and anything else gets 10.
        if (chars <= 0)
            chars = f.type == FieldType::Text ? std::clamp(f.size, 4, 30) : (f.type == FieldType::Memo ? 30 : 10);
        const int title = horizontalHeader()->fontMetrics().horizontalAdvance(f.label()) + 12;
        // A time column is never narrower than a whole time, whatever its stored width says.
        const int time = f.type == FieldType::DateTime && !f.displayFormat.isEmpty()
                             ? fontMetrics().horizontalAdvance(QStringLiteral("00:00:000")) + 8
                             : 0;
        // For example, 10 characters at an average width of 7 give 78 pixels, unless the title or
        // the time needs more.
        setColumnWidth(c, std::max({chars * charWidth + 8, title, time}));
    }
}
