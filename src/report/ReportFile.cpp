/*
 * Checks that the target's folder exists and that the path is no folder, then writes through
 * QSaveFile, which touches the target only on commit. Each failure puts one reason, with the
 * native path, into *message.
 */
#include "ReportFile.h"

#include "ReportTexts.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace ReportFile {

bool write(const QString &path, const QByteArray &bytes, QString *message)
{
    namespace T = ReportTexts;
    const QString shown = QDir::toNativeSeparators(path);
    const auto fail = [&](const QString &reason) {
        *message = T::SaveFailed.arg(shown, reason);
        return false;
    };
    const QFileInfo info(path);
    if (!info.absoluteDir().exists())
        return fail(T::FolderMissing);
    if (info.isDir())
        return fail(T::PathIsFolder);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(T::CannotOpen);
    if (file.write(bytes) != bytes.size() || !file.commit())
        return fail(file.error() == QFileDevice::OpenError || file.error() == QFileDevice::RenameError ? T::CannotOpen
                                                                                                        : T::WriteIncomplete);
    return true;
}

} // namespace ReportFile
