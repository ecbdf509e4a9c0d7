/*
 * Reads, writes and deletes the rows of one database table through an Engine, as the storage
 * behind a DataSet. Every operation first checks through ready() that an engine is set and that at
 * least one data field exists. The first data field is the key that updates and deletes use, and
 * an insert may leave it to the database and read the new id back. Names are bracketed in the SQL,
 * and values always go as bound parameters.
 */
#include "TableDataSet.h"

#include "QueryDataSet.h"
#include "Texts.h"

#include <QStringList>

namespace {

// Wraps a table or column name in square brackets so that a name with blanks stays one identifier
// in the SQL.
QString bracketed(const QString &name)
{
    return QLatin1Char('[') + name + QLatin1Char(']');
}

} // namespace

TableDataSet::TableDataSet(const QString &name, const QString &tableName, Engine *engine, QObject *parent)
    : DataSet(name, parent)
    , m_tableName(tableName)
    , m_engine(engine)
{
}

// Only fields marked as data take part in the SQL; storeRow and removeRow read row values by
// position in this list, index 0 being the key.
QList<const Field *> TableDataSet::dataFields() const
{
    QList<const Field *> result;
    for (const Field &field : fields())
        if (field.isData())
            result << &field;
    return result;
}

// Guards every operation; because it rejects an empty field list, the callers' first() always
// finds an element.
bool TableDataSet::ready(QString *error) const
{
    if (!m_engine) {
        *error = Texts::DataSetNoConnection.arg(name());
        return false;
    }
    if (dataFields().isEmpty()) {
        *error = Texts::DataSetNoFields.arg(name());
        return false;
    }
    return true;
}

bool TableDataSet::loadRows(QList<QVariantList> *rows, QString *error)
{
    if (!ready(error))
        return false;
    Engine::Result result;
    if (!m_engine->query(QStringLiteral("SELECT * FROM ") + bracketed(m_tableName), {}, &result, error))
        return false;
    return QueryDataSet::mapRows(result, fields(), m_tableName, rows, error);
}

bool TableDataSet::storeRow(QVariantList &values, bool inserting, const QVariantList &oldValues, QString *error)
{
    if (!ready(error))
        return false;
    const QList<const Field *> data = dataFields();
    // ready() has already ensured the list is not empty.
    const Field *key = data.first();
    QStringList names;
    QVariantList bound;
    if (inserting) {
        QStringList marks;
        for (int d = 0; d < data.size(); ++d) {
            // The database numbers a new row itself unless the caller gave an id.
            if (d == 0 && values.value(0).isNull())
                continue;
            names << bracketed(data.at(d)->name);
            marks << QStringLiteral("?");
            bound << values.value(d);
        }
        // Example: fields Id and Name with values {null, "Anna"} give INSERT INTO [t] ([Name])
        // VALUES (?) with "Anna" bound; with only the key field and a null id nothing is named, so
        // DEFAULT VALUES is used.
        const QString sql = names.isEmpty()
                                ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(bracketed(m_tableName))
                                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(bracketed(m_tableName), names.join(QStringLiteral(", ")),
                                           marks.join(QStringLiteral(", ")));
        if (!m_engine->query(sql, bound, nullptr, error))
            return false;
        // The generated id goes back into the caller's row so it can later be updated or deleted
        // by key.
        if (values.value(0).isNull())
            values[0] = QVariant(int(m_engine->lastInsertId()));
        return true;
    }
    for (int d = 0; d < data.size(); ++d) {
        names << bracketed(data.at(d)->name) + QStringLiteral(" = ?");
        bound << values.value(d);
    }
    // The key's old value is bound last for the WHERE clause, so a row whose key itself was edited
    // is still found.
    bound << oldValues.value(0);
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                            .arg(bracketed(m_tableName), names.join(QStringLiteral(", ")), bracketed(key->name));
    if (!m_engine->query(sql, bound, nullptr, error))
        return false;
    // A successful statement that touched no row means the old key matches nothing any more; this
    // is reported as an error, not a silent success.
    if (m_engine->changes() == 0) {
        *error = Texts::DataSetRowGone
                     .arg(m_tableName, key->name, oldValues.value(0).toString());
        return false;
    }
    return true;
}

bool TableDataSet::removeRow(const QVariantList &values, QString *error)
{
    if (!ready(error))
        return false;
    // Deletes by the current key value; the count of changed rows is not checked, so deleting an
    // absent row returns the query's success.
    const Field *key = dataFields().first();
    return m_engine->query(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(bracketed(m_tableName), bracketed(key->name)),
                           {values.value(0)}, nullptr, error);
}
