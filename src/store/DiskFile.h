#pragma once

#include <QByteArray>
#include <QString>

// Writing the station's small files so that a disk that refuses (full, read-only, gone) can never
// cost what was already there, and every refusal is seen: each system call's result is checked and
// its reason kept, in Hungarian, for the operator.
namespace DiskFile {

// Replaces the whole file: the new contents go to a temporary file beside it, are written, synced
// to the disk and only then renamed over the old file. On any failure the old file stays exactly
// as it was, the temporary file is removed, and *error holds the reason.
bool replace(const QString &fileName, const QByteArray &bytes, QString *error);

// Appends the bytes at the end (creating the file) and syncs them to the disk.
bool append(const QString &fileName, const QByteArray &bytes, QString *error);

// Hungarian words for an errno value ("betelt a lemez"); the system's own text for rare ones.
QString reason(int errorNumber);

} // namespace DiskFile
