#pragma once

// Real refusals of the disk for tests: a small full file system, a read-only file, a file that
// cannot be replaced. The test process (root only) moves into a mount namespace of its own, so its
// mounts are seen by nobody else (and by the child processes it starts), and vanish with it.
//
//   PRIVATE_MOUNTS_OR_SKIP();                    // QSKIP with the reason when this cannot be done
//   QVERIFY2(PrivateMounts::tmpfs(dir, 256 * 1024, &why), qPrintable(why));
//   QVERIFY2(PrivateMounts::fill(dir, &why), qPrintable(why));   // no byte left
//   PrivateMounts::unfill(dir);                                  // the cause removed

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace PrivateMounts {

inline QString systemError(const char *what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

// Once per process: a mount namespace of our own, with nothing propagated back.
inline bool enter(QString *why)
{
    static int state = 0; // 0 not tried, 1 in, -1 impossible
    static QString reason;
    if (state == 0) {
        if (::geteuid() != 0) {
            reason = QStringLiteral("needs root (a private mount namespace)");
            state = -1;
        } else if (::unshare(CLONE_NEWNS) != 0) {
            reason = systemError("unshare(CLONE_NEWNS)");
            state = -1;
        } else if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            reason = systemError("making / private");
            state = -1;
        } else {
            state = 1;
        }
    }
    if (why)
        *why = reason;
    return state == 1;
}

inline QByteArray name(const QString &path)
{
    return QFile::encodeName(path);
}

// A tmpfs of `bytes` bytes on the folder (which must exist).
inline bool tmpfs(const QString &folder, qint64 bytes, QString *why)
{
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    if (::mount("tmpfs", name(folder).constData(), "tmpfs", 0, options.constData()) != 0) {
        *why = systemError("mount tmpfs");
        return false;
    }
    return true;
}

// The file or folder, bound onto itself read-only: every write to it fails, also for root.
inline bool readOnly(const QString &path, QString *why)
{
    if (::mount(name(path).constData(), name(path).constData(), nullptr, MS_BIND, nullptr) != 0) {
        *why = systemError("bind mount");
        return false;
    }
    if (::mount(nullptr, name(path).constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
        *why = systemError("read-only remount");
        return false;
    }
    return true;
}

inline bool unmount(const QString &path, QString *why = nullptr)
{
    if (::umount2(name(path).constData(), MNT_DETACH) != 0) {
        if (why)
            *why = systemError("umount");
        return false;
    }
    return true;
}

inline QString fillFile(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral(".fill"));
}

// Writes a file in the folder until the file system has not one byte left.
inline bool fill(const QString &folder, QString *why)
{
    const int fd = ::open(name(fillFile(folder)).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        *why = systemError("open fill file");
        return false;
    }
    static const QByteArray block(64 * 1024, '\0');
    // Big blocks first, then single bytes, so that no partly used page stays free.
    for (const qsizetype size : {block.size(), qsizetype(4096), qsizetype(1)}) {
        for (;;) {
            const ssize_t n = ::write(fd, block.constData(), size_t(size));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
        }
    }
    const bool full = errno == ENOSPC;
    if (!full)
        *why = systemError("filling");
    ::close(fd);
    return full;
}

// Frees what fill() took.
inline bool unfill(const QString &folder)
{
    return QFile::remove(fillFile(folder));
}

} // namespace PrivateMounts

// Skips the test (with the reason) where private mounts are impossible: not root, or a container
// without the right to mount.
#define PRIVATE_MOUNTS_OR_SKIP() \
    do { \
        QString whyNot_; \
        if (!PrivateMounts::enter(&whyNot_)) \
            QSKIP(qPrintable(QStringLiteral("no private mounts here: ") + whyNot_)); \
    } while (false)
