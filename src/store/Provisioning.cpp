/*
 * Builds the station's Jet-spelled CREATE and ALTER statements from a TableDataSet's data fields
 * and runs them through the engine before opening the set. createTypeWord and alterTypeWord give
 * each field type its spelling, and createStatement and alterStatement assemble whole statements.
 * OpenTable asks the engine for table and column names, then either creates the table or adds only
 * the columns it lacks.
 */
#include "Provisioning.h"

#include "Engine.h"
#include "ErrorLog.h"
#include "TableDataSet.h"
#include "Texts.h"

namespace Provisioning {

QString createTypeWord(const Field &field)
{
    switch (field.type) {
    case FieldType::AutoInc:
        return QStringLiteral(" Counter( 1, 1) ");
    case FieldType::Integer:
        // An Integer marked autoGenerate is created as a counter, the same as AutoInc.
        return field.autoGenerate ? QStringLiteral(" Counter( 1, 1) ") : QStringLiteral(" INTEGER ");
    case FieldType::Boolean:
        return QStringLiteral(" YESNO ");
    case FieldType::Float:
        return QStringLiteral(" FLOAT ");
    case FieldType::DateTime:
        return QStringLiteral(" DATETIME ");
    case FieldType::Memo:
        return QStringLiteral(" MEMO ");
    case FieldType::Text:
        break;
    }
    // Text uses its size as the length: a 50-character field gives " VARCHAR(50) ".
    return QStringLiteral(" VARCHAR(%1) ").arg(field.size);
}

QString alterTypeWord(const Field &field)
{
    switch (field.type) {
    case FieldType::AutoInc:
        return QStringLiteral(" varchar(0) "); // the ALTER spelling has no counter type
    case FieldType::Integer:
        return QStringLiteral(" Integer ");
    case FieldType::Boolean:
        return QStringLiteral(" YESNO ");
    case FieldType::Float:
        return QStringLiteral(" Float ");
    case FieldType::DateTime:
        return QStringLiteral(" datetime ");
    case FieldType::Memo:
        return QStringLiteral(" MEMO ");
    case FieldType::Text:
        break;
    }
    return QStringLiteral(" varchar(%1) ").arg(field.size);
}

QString createStatement(const TableDataSet &table)
{
    QString sql = QStringLiteral("CREATE TABLE ") + table.tableName() + QStringLiteral(" (");
    // Positions count every field, lookups included, as the station always has: a lookup in
    // front would leave the first column without its leading ", ". The schema puts lookups last.
    for (int i = 0; i < table.fieldCount(); ++i) {
        const Field &field = table.fieldAt(i);
        if (!field.isData())
            continue;
        if (i > 0)
            sql += QStringLiteral(", ");
        sql += field.name + createTypeWord(field);
        if (field.required)
            sql += QStringLiteral(" not null ");
    }
    // The key is always the first field of the list, whatever its kind or type.
    const QString key = table.fieldCount() > 0 ? table.fieldAt(0).name : QString();
    // Example: CsuszokT gives "CREATE TABLE Csúszók (CsuszoID Counter( 1, 1) , Rajtszám INTEGER ,
    // Név VARCHAR(50) , Primary key( CsuszoID) )".
    return sql + QStringLiteral(", Primary key( ") + key + QStringLiteral(") )");
}

QString alterStatement(const QString &tableName, const Field &field)
{
    return QStringLiteral("ALTER TABLE ") + tableName + QStringLiteral(" ADD ") + field.name + alterTypeWord(field);
}

bool OpenTable(TableDataSet *T, ErrorLog &log, QString *error)
{
    Engine *engine = T->engine();
    if (!engine) {
        *error = Texts::DataSetNoConnection.arg(T->name());
        return false;
    }
    QStringList tables;
    if (!engine->tableNames(&tables, error))
        return false;

    // Table names are compared without regard to case, so the table matches however the engine
    // spells it.
    if (!tables.contains(T->tableName(), Qt::CaseInsensitive)) {
        const QString statement = createStatement(*T);
        QString message;
        // A failed CREATE is only logged. Opening is still tried, and true is returned either way.
        if (!engine->execute(statement, &message))
            log.LogError(Texts::CreateFailed + statement + QStringLiteral("\r\r") + message);
        if (!T->open())
            log.LogError(Texts::OpenNewTableFailed + T->name() + QStringLiteral("\r\r") + T->lastError());
        return true;
    }

    // The table exists: the probe is its actual column list.
    QStringList columns;
    if (!engine->columnNames(T->tableName(), &columns, error))
        return false;
    // Each missing data field gets its own ALTER, so one failing column does not stop the others.
    // Lookup fields and columns already present, matched regardless of case, are skipped and left
    // as they are.
    for (const Field &field : T->fields()) {
        if (!field.isData() || columns.contains(field.name, Qt::CaseInsensitive))
            continue;
        const QString statement = alterStatement(T->tableName(), field);
        QString message;
        if (!engine->execute(statement, &message))
            log.LogError(Texts::AlterFailed + statement + QStringLiteral("\r") + message);
    }
    // Opening comes after every ALTER has been run.
    if (!T->open())
        log.LogError(Texts::OpenTableFailed + T->name() + QStringLiteral("\r\r") + T->lastError());
    return true;
}

} // namespace Provisioning
