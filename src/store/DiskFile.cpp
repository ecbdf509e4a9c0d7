#include "DiskFile.h"

#include "Texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Writes everything, going on after a short write; false with errno set when the system refuses.
bool writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) { // nothing taken and no reason given: treat as a full disk
            errno = ENOSPC;
            return false;
        }
        data += n;
        left -= n;
    }
    return true;
}

// Closes the file; a failing close counts too (some file systems report a full disk only there).
// errno keeps the first reason.
bool closeChecked(int fd, bool ok)
{
    const int reasonErrno = errno;
    const bool closed = ::close(fd) == 0;
    if (!ok)
        errno = reasonErrno;
    return ok && closed;
}

bool failed(QString *error)
{
    if (error)
        *error = DiskFile::reason(errno);
    return false;
}

} // namespace

bool DiskFile::replace(const QString &fileName, const QByteArray &bytes, QString *error)
{
    // A settings file kept elsewhere through a link is replaced where it really lives.
    const QFileInfo info(fileName);
    const QString target = info.isSymLink() ? info.symLinkTarget() : fileName;
    QByteArray temporary = QFile::encodeName(target) + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return failed(error);
    struct stat old = {};
    const mode_t mode = ::stat(QFile::encodeName(target).constData(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    const bool ok = closeChecked(fd, ::fchmod(fd, mode) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0);
    if (ok && ::rename(temporary.constData(), QFile::encodeName(target).constData()) == 0) {
        // The rename itself must reach the disk too; a folder that cannot be synced still holds
        // the new file, so this is not a failure of the write.
        const int dir = ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
        return true;
    }
    const int reasonErrno = errno;
    ::unlink(temporary.constData());
    errno = reasonErrno;
    return failed(error);
}

bool DiskFile::append(const QString &fileName, const QByteArray &bytes, QString *error)
{
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return failed(error);
    return closeChecked(fd, writeAll(fd, bytes) && ::fsync(fd) == 0) || failed(error);
}

QString DiskFile::reason(int errorNumber)
{
    switch (errorNumber) {
    case ENOSPC: return Texts::DiskFull;
    case EDQUOT: return Texts::DiskQuota;
    case EROFS: return Texts::DiskReadOnly;
    case EACCES:
    case EPERM: return Texts::DiskNoPermission;
    case EBUSY: return Texts::DiskBusy;
    case ENOENT: return Texts::DiskNoFolder;
    case ENOTDIR: return Texts::DiskNotAFolder;
    case EIO: return Texts::DiskIoError;
    default: return QString::fromLocal8Bit(std::strerror(errorNumber));
    }
}
