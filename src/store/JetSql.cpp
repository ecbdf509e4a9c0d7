/*
 * Turns statements written in Jet spelling into SQLite statements, one call per statement.
 * toSqlite first tries to match CREATE TABLE, then ALTER TABLE ... ADD, and otherwise only
 * rewrites literals through quoteLiterals. A CREATE body is cut at its top-level commas by
 * splitTopLevel, and each column type goes through columnType. translateCreate then drops the
 * Primary key clause of a counter column, because the AUTOINCREMENT type already makes that column
 * the key. Calls share no state; the regular expressions are function statics built once.
 */
#include "JetSql.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// Splits "a, b( 1, 1), c" at the commas that are not inside parentheses.
QStringList splitTopLevel(const QString &text)
{
    // Parts keep their blanks: "a, b( 1, 1), c" gives "a", " b( 1, 1)" and " c", and callers trim
    // them. An empty text gives one empty part, and a trailing comma gives an empty last part.
    QStringList parts;
    int depth = 0;
    int start = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (c == QLatin1Char(',') && depth == 0) {
            parts << text.mid(start, i - start);
            start = i + 1;
        }
    }
    // The text after the last top-level comma is always appended, so the result has at least one
    // part.
    parts << text.mid(start);
    return parts;
}

// translateCreate tests this with startsWith because columnType may append " NOT NULL" to it.
const QString AutoIncrement = QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");

// CREATE TABLE name (defs): the counter column becomes SQLite's own auto-increment key, which also
// keeps deleted ids from being handed out again; the Primary key clause of that column then goes.
QString translateCreate(const QString &table, const QString &body)
{
    // The lazy capture with \s* on both sides strips the station's blanks, so "Primary key(
    // CsuszoID)" captures "CsuszoID".
    static const QRegularExpression primaryKey(QStringLiteral("^primary\\s+key\\s*\\(\\s*(.*?)\\s*\\)$"),
                                               QRegularExpression::CaseInsensitiveOption);
    QStringList columns;
    QStringList counterColumns;
    QStringList keyColumns;
    for (const QString &rawPart : splitTopLevel(body)) {
        const QString part = rawPart.trimmed();
        if (part.isEmpty())
            continue;
        const QRegularExpressionMatch key = primaryKey.match(part);
        if (key.hasMatch()) {
            keyColumns << key.captured(1);
            continue;
        }
        // The column name runs to the first whitespace; a part without whitespace is a bare name
        // and gets no type.
        const int blank = part.indexOf(QRegularExpression(QStringLiteral("\\s")));
        const QString name = blank < 0 ? part : part.left(blank);
        const QString type = blank < 0 ? QString() : JetSql::columnType(part.mid(blank + 1));
        // Example: "CsuszoID Counter( 1, 1)" becomes "CsuszoID INTEGER PRIMARY KEY AUTOINCREMENT",
        // and CsuszoID is remembered so that its key clause is not written again.
        if (type.startsWith(AutoIncrement))
            counterColumns << name;
        columns << (type.isEmpty() ? name : name + QLatin1Char(' ') + type);
    }
    // Key clauses are added after all columns. A key on a column that is not a counter stays as an
    // SQLite table constraint; key names are compared with the counter names regardless of case.
    for (const QString &key : std::as_const(keyColumns)) {
        if (!counterColumns.contains(key, Qt::CaseInsensitive))
            columns << QStringLiteral("PRIMARY KEY (") + key + QLatin1Char(')');
    }
    // Parts are rejoined with ", ", so the station's extra blanks around type words do not reach
    // the result.
    return QStringLiteral("CREATE TABLE ") + table + QStringLiteral(" (") + columns.join(QStringLiteral(", "))
           + QLatin1Char(')');
}

} // namespace

namespace JetSql {

QString columnType(const QString &jetType)
{
    // The not-null test runs on the whole trimmed type and is cut off before the type is
    // classified, so "VARCHAR(50) not null" is classified as "VARCHAR(50)" and returns "TEXT NOT
    // NULL".
    static const QRegularExpression notNull(QStringLiteral("\\s+not\\s+null\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    QString type = jetType.trimmed();
    QString suffix;
    const QRegularExpressionMatch m = notNull.match(type);
    if (m.hasMatch()) {
        suffix = QStringLiteral(" NOT NULL");
        type = type.left(m.capturedStart()).trimmed();
    }
    // Counter and the text types accept any parenthesised arguments; the other words must match
    // exactly, compared in upper case.
    static const QRegularExpression counter(QStringLiteral("^counter\\s*(\\(.*\\))?$"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression text(QStringLiteral("^(varchar|char|text)\\s*(\\(.*\\))?$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QString word = type.toUpper();
    QString result;
    if (counter.match(type).hasMatch())
        result = AutoIncrement;
    else if (text.match(type).hasMatch() || word == QLatin1String("MEMO"))
        result = QStringLiteral("TEXT"); // SQLite keeps text of any length; nothing is cut
    else if (word == QLatin1String("INTEGER") || word == QLatin1String("YESNO") || word == QLatin1String("LONG"))
        result = QStringLiteral("INTEGER");
    else if (word == QLatin1String("FLOAT") || word == QLatin1String("DOUBLE"))
        result = QStringLiteral("REAL");
    else if (word == QLatin1String("DATETIME"))
        result = QStringLiteral("TEXT"); // "yyyy-MM-dd HH:mm:ss.zzz": orders by MIN and ORDER BY
    else
        result = type;
    // An unknown type is passed on trimmed and without its not-null part, which is then added back
    // in SQLite spelling.
    return result + suffix;
}

// A four-state scanner. Only double-quoted text is rewritten; single-quoted text and [bracketed]
// names are copied through unchanged, so any quotes inside them are left alone.
QString quoteLiterals(const QString &statement)
{
    QString out;
    out.reserve(statement.size());
    enum { Plain, Single, Double, Bracket } state = Plain;
    for (int i = 0; i < statement.size(); ++i) {
        const QChar c = statement.at(i);
        switch (state) {
        case Plain:
            // The opening double quote is written as a single quote and is not copied.
            if (c == QLatin1Char('"')) {
                state = Double;
                out += QLatin1Char('\'');
                continue;
            }
            if (c == QLatin1Char('\''))
                state = Single;
            else if (c == QLatin1Char('['))
                state = Bracket;
            out += c;
            break;
        case Single:
            if (c == QLatin1Char('\''))
                state = Plain; // a doubled '' re-enters Single at the next character
            out += c;
            break;
        case Bracket:
            if (c == QLatin1Char(']'))
                state = Plain;
            out += c;
            break;
        // Inside a double-quoted literal, "" stands for one double quote, a lone " closes the
        // literal, and a single quote is doubled so it stays a literal character. Example: "it's
        // ""x""" becomes 'it''s "x"'.
        case Double:
            if (c == QLatin1Char('"')) {
                if (i + 1 < statement.size() && statement.at(i + 1) == QLatin1Char('"')) {
                    out += QLatin1Char('"');
                    ++i;
                } else {
                    out += QLatin1Char('\'');
                    state = Plain;
                }
            } else if (c == QLatin1Char('\'')) {
                out += QStringLiteral("''");
            } else {
                out += c;
            }
            break;
        }
    }
    return out;
}

QString toSqlite(const QString &statement)
{
    // The table name stops at whitespace or "(". The greedy body capture runs to the last ")" of
    // the statement, so the nested parentheses of Counter( 1, 1) stay inside it.
    static const QRegularExpression create(QStringLiteral("^\\s*create\\s+table\\s+([^\\s(]+)\\s*\\((.*)\\)\\s*$"),
                                           QRegularExpression::CaseInsensitiveOption
                                               | QRegularExpression::DotMatchesEverythingOption);
    // The optional COLUMN word is accepted and always written in the result. The type is
    // everything after the column name, with trailing blanks dropped by the lazy capture.
    static const QRegularExpression alter(QStringLiteral("^\\s*alter\\s+table\\s+(\\S+)\\s+add\\s+(?:column\\s+)?(\\S+)\\s+(.*?)\\s*$"),
                                          QRegularExpression::CaseInsensitiveOption
                                              | QRegularExpression::DotMatchesEverythingOption);
    QRegularExpressionMatch m = create.match(statement);
    if (m.hasMatch())
        return translateCreate(m.captured(1), m.captured(2));
    m = alter.match(statement);
    if (m.hasMatch())
        return QStringLiteral("ALTER TABLE ") + m.captured(1) + QStringLiteral(" ADD COLUMN ") + m.captured(2)
               + QLatin1Char(' ') + columnType(m.captured(3));
    // Only statements that are neither CREATE TABLE nor ALTER ... ADD have their literals
    // rewritten; the two schema forms are returned without passing through quoteLiterals.
    return quoteLiterals(statement);
}

} // namespace JetSql
