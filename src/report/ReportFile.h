#pragma once

#include <QByteArray>
#include <QString>

// Saving a document the station made. The bytes go to a temporary file beside the target that
// replaces it only once everything is written, so a failed save leaves an earlier file whole.
namespace ReportFile {

// Writes `bytes` to `path`. On failure returns false with one Hungarian message for the operator
// that names the file and the reason (folder missing, a folder under that name, the file cannot be
// opened, the disk is full).
bool write(const QString &path, const QByteArray &bytes, QString *message);

} // namespace ReportFile
