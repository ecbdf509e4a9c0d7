#pragma once

#include <QByteArray>

class ResultsModel;

// A results list as a CSV file for a spreadsheet: UTF-8 with a byte-order mark (so that accents come
// through), ";" between fields, CRLF between rows, the column titles first, then the rows as the
// station shows them ("12:340"). A field with a separator, a quote or a line break is quoted. A
// text that a spreadsheet would run as a formula (a name starting with "=", "+", "-" or "@") gets
// a leading apostrophe, so that a typed name can never become a command.
namespace CsvExport {

QByteArray toCsv(const ResultsModel &model);

} // namespace CsvExport
