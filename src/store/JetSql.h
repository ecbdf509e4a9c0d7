#pragma once

#include <QString>

// The station builds its statements in the Jet spelling it has always used (CREATE TABLE with
// "Counter( 1, 1)", YESNO, MEMO, DATETIME, VARCHAR(n), a "Primary key( X)" clause, text literals in
// double quotes). The engine translates each statement one to one into SQLite at its boundary.
namespace JetSql {

// The SQLite form of one Jet statement. CREATE TABLE and ALTER TABLE ... ADD get SQLite column
// types; every statement gets its double-quoted text literals as single-quoted ones. Anything else
// passes unchanged: accented names stay unquoted, SQLite accepts them as they are.
QString toSqlite(const QString &statement);

// The SQLite type for one Jet column type ("Counter( 1, 1)", "VARCHAR(50)", "Integer", ...).
// A trailing "not null" is kept.
QString columnType(const QString &jetType);

// Double-quoted text literals as single-quoted SQLite literals; single-quoted text stays.
QString quoteLiterals(const QString &statement);

} // namespace JetSql
