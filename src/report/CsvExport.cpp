/*
 * Turns a results model into CSV bytes: a title line, then one line per row, each field passed
 * through the quoting and formula rules in field().
 */
#include "CsvExport.h"

#include "ResultsModel.h"

#include <QStringList>

namespace {

// When checkFormula is set, a leading "=", "+", "-", "@", tab or carriage return gets an
// apostrophe in front, so "=1+1" becomes "'=1+1". The result is then quoted if it holds ";", a
// quote or a line break, with inner quotes doubled: a"b becomes "a""b".
QString field(const QString &text, bool checkFormula)
{
    QString value = text;
    if (checkFormula && !value.isEmpty()) {
        const QChar first = value.front();
        if (first == QLatin1Char('=') || first == QLatin1Char('+') || first == QLatin1Char('-') || first == QLatin1Char('@')
            || first == QLatin1Char('\t') || first == QLatin1Char('\r'))
            value.prepend(QLatin1Char('\''));
    }
    if (value.contains(QLatin1Char(';')) || value.contains(QLatin1Char('"')) || value.contains(QLatin1Char('\n'))
        || value.contains(QLatin1Char('\r'))) {
        value.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return QLatin1Char('"') + value + QLatin1Char('"');
    }
    return value;
}

} // namespace

namespace CsvExport {

QByteArray toCsv(const ResultsModel &model)
{
    using Column = ResultsModel::Column;
    QString text;
    // Reserves about 64 characters per line, the title line included.
    text.reserve(64 * (model.rowCount() + 1));
    const auto line = [&text](const QStringList &fields) {
        text += fields.join(QLatin1Char(';'));
        text += QStringLiteral("\r\n");
    };
    QStringList titles;
    for (const Column c : model.columns())
        titles << field(ResultsModel::columnTitle(c), false);
    line(titles);
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList fields;
        for (int c = 0; c < model.columnCount(); ++c) {
            // Only texts people type can start like a formula; numbers and times are the station's own.
            const Column kind = model.columns().at(c);
            fields << field(model.text(r, c), kind == Column::Name || kind == Column::StartNumber);
        }
        line(fields);
    }
    return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}

} // namespace CsvExport
