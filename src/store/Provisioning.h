#pragma once

#include "Field.h"

#include <QString>

class ErrorLog;
class TableDataSet;

// Table provisioning: the schema lives in the data sets' field definitions, and every start makes
// each table match them before opening it. A missing table is created, a missing column is added;
// nothing is ever dropped or changed. Statements are built in the station's Jet spelling; the engine
// translates them.
namespace Provisioning {

// Type words as they go right after the field name, with their own blanks.
QString createTypeWord(const Field &field);
QString alterTypeWord(const Field &field);

// "CREATE TABLE <table> (<field> <type> , ... , Primary key( <first field>) )"; lookups make no column.
QString createStatement(const TableDataSet &table);
// "ALTER TABLE <table> ADD <field><type>"
QString alterStatement(const QString &tableName, const Field &field);

// Makes T's table match T's data fields and opens T. Its own failures (a CREATE, an ALTER, opening
// T) go to the log and the work goes on; it then returns true. It returns false, with the message in
// *error and nothing run, only when listing the tables or probing the table's columns fails: the
// caller logs that with its own line.
bool OpenTable(TableDataSet *T, ErrorLog &log, QString *error);

} // namespace Provisioning
