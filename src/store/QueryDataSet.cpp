/*
 * Runs the stored SQL through the engine and lays each result row onto the data fields. loadRows
 * runs the query without bound parameters and passes the result to mapRows. Writes and deletes
 * always fail with the read-only message.
 */
#include "QueryDataSet.h"

#include "Texts.h"

QueryDataSet::QueryDataSet(const QString &name, Engine *engine, QObject *parent)
    : DataSet(name, parent)
    , m_engine(engine)
{
}

bool QueryDataSet::mapRows(const Engine::Result &result, const FieldList &fields, const QString &source,
                           QList<QVariantList> *rows, QString *error)
{
    // The mapping is built before any row is touched, so a missing column fails with *rows left
    // unchanged.
    QList<int> columnOf; // per data field, its column in the result
    QList<FieldType> types;
    for (const Field &field : fields) {
        if (!field.isData())
            continue;
        int column = -1;
        // If several columns match a name, the first one wins.
        for (int c = 0; c < result.columns.size() && column < 0; ++c) {
            if (result.columns.at(c).compare(field.name, Qt::CaseInsensitive) == 0)
                column = c;
        }
        if (column < 0) {
            if (error)
                *error = Texts::QueryFieldMissing.arg(source, field.name);
            return false;
        }
        columnOf << column;
        types << field.type;
    }
    rows->clear();
    rows->reserve(result.rows.size());
    for (const QVariantList &stored : result.rows) {
        QVariantList row;
        row.reserve(columnOf.size());
        // Each output row holds one value per data field, in field order; lookup fields get no
        // slot here.
        for (int d = 0; d < columnOf.size(); ++d)
            row << Engine::fromSql(stored.at(columnOf.at(d)), types.at(d));
        rows->append(row);
    }
    return true;
}

bool QueryDataSet::loadRows(QList<QVariantList> *rows, QString *error)
{
    if (!m_engine) {
        *error = Texts::DataSetNoConnection.arg(name());
        return false;
    }
    Engine::Result result;
    if (!m_engine->query(m_sql, {}, &result, error))
        return false;
    return mapRows(result, fields(), name(), rows, error);
}

bool QueryDataSet::storeRow(QVariantList &, bool, const QVariantList &, QString *error)
{
    *error = Texts::QueryReadOnly.arg(name());
    return false;
}

bool QueryDataSet::removeRow(const QVariantList &, QString *error)
{
    *error = Texts::QueryReadOnly.arg(name());
    return false;
}
