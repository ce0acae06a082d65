#include "settings/SettingsStorage.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>

#include "core/FileDescriptor.h"

namespace {

// ".Trovenix.ini.<pid>.<six letters>": hidden, beside the file, naming the writer so that a
// leftover of a dead one can be told from the file another program is writing right now.
constexpr int TemporarySuffixLength = 6;

QByteArray temporaryPrefix(const QByteArray& fileName)
{
    return '.' + fileName + '.';
}

bool writeAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

// Root may write anything; a file or folder without any write bit is read-only for it too, as
// the read-only attribute is on Windows.
bool isWritable(const char* path, const struct stat& status)
{
    return (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && ::access(path, W_OK) == 0;
}

void splitPath(const QByteArray& path, QByteArray& folder, QByteArray& fileName)
{
    const qsizetype slash = path.lastIndexOf('/');
    folder = slash < 0 ? QByteArrayLiteral(".") : slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
    fileName = path.mid(slash + 1);
}

// The file that writing path writes: links followed to their end, even when that end does not
// exist yet, so that writing through a link keeps the link.
QByteArray linkTarget(QByteArray path)
{
    // As many links as the system itself follows before it gives up.
    for (int hop = 0; hop < 40; ++hop) {
        struct stat status;
        if (::lstat(path.constData(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            return path;
        }
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t length = ::readlink(path.constData(), target.data(), size_t(target.size()));
        if (length < 0 || length == target.size()) {
            return path;
        }
        target.truncate(length);
        if (!target.startsWith('/')) {
            const qsizetype slash = path.lastIndexOf('/');
            if (slash >= 0) {
                target.prepend(path.left(slash + 1));
            }
        }
        path = target;
    }
    return path;
}

// Overwrites the file itself: used only where no new file can take its place. Not proof against
// a power cut mid-write, but whole and on the disk when it returns true.
bool writeInPlace(const QByteArray& target, const QByteArray& bytes)
{
    FileDescriptor fd(::open(target.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat status;
    if (!fd.isValid() || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return false;
    }
    bool ok = ::ftruncate(fd.get(), 0) == 0 && writeAll(fd.get(), bytes.constData(), bytes.size());
    ok = ok && ::fdatasync(fd.get()) == 0;
    return fd.close() && ok;
}

QByteArray randomLetters()
{
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray result(TemporarySuffixLength, Qt::Uninitialized);
    for (char& letter : result) {
        letter = letters[QRandomGenerator::global()->bounded(int(sizeof(letters) - 1))];
    }
    return result;
}

} // namespace

namespace SettingsStorage {

ReadResult readAll(const QString& path, QByteArray& bytes)
{
    bytes.clear();
    // Without O_NONBLOCK, opening a FIFO would wait for a writer, for ever.
    FileDescriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.isValid()) {
        return errno == ENOENT || errno == ENOTDIR ? ReadResult::Missing : ReadResult::Unreadable;
    }
    struct stat status;
    if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return ReadResult::Unreadable;
    }
    if (status.st_size > MaxFileSize) {
        return ReadResult::TooLarge;
    }
    // The size is a hint only: the other program may be replacing the file under us.
    bytes.resize(qsizetype(status.st_size) + 1);
    qsizetype used = 0;
    for (;;) {
        if (used == bytes.size()) {
            if (used > MaxFileSize) {
                bytes.clear();
                return ReadResult::TooLarge;
            }
            bytes.resize(bytes.size() * 2);
        }
        const ssize_t got = ::read(fd.get(), bytes.data() + used, size_t(bytes.size() - used));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            bytes.clear();
            return ReadResult::Unreadable;
        }
        if (got == 0) {
            break;
        }
        used += got;
    }
    bytes.truncate(used);
    return ReadResult::Read;
}

bool replace(const QString& path, const QByteArray& bytes)
{
    const QByteArray target = linkTarget(QFile::encodeName(path));
    struct stat status;
    const bool exists = ::stat(target.constData(), &status) == 0;
    if (exists && (!S_ISREG(status.st_mode) || !isWritable(target.constData(), status))) {
        return false;
    }

    QByteArray folder;
    QByteArray fileName;
    splitPath(target, folder, fileName);
    struct stat folderStatus;
    if (::stat(folder.constData(), &folderStatus) != 0 || !S_ISDIR(folderStatus.st_mode)) {
        return false;
    }
    if (!isWritable(folder.constData(), folderStatus)) {
        return exists && writeInPlace(target, bytes);
    }

    const QByteArray prefix = folder + '/' + temporaryPrefix(fileName) + QByteArray::number(::getpid()) + '.';
    QByteArray temporary;
    int rawFd = -1;
    for (int attempt = 0; attempt < 100 && rawFd < 0; ++attempt) {
        temporary = prefix + randomLetters();
        rawFd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (rawFd < 0 && errno != EEXIST) {
            return false;
        }
    }
    FileDescriptor fd(rawFd);
    if (!fd.isValid()) {
        return false;
    }

    bool ok = true;
    if (exists) {
        // A new file belongs to whoever writes it; where it cannot be given back to the old
        // file's owner (only root may give files away), the old file is written in place.
        if ((status.st_uid != ::geteuid() || status.st_gid != ::getegid())
            && ::fchown(fd.get(), status.st_uid, status.st_gid) != 0) {
            fd.close();
            ::unlink(temporary.constData());
            return writeInPlace(target, bytes);
        }
        ok = ::fchmod(fd.get(), status.st_mode & 07777) == 0;
    }
    ok = ok && writeAll(fd.get(), bytes.constData(), bytes.size());
    ok = ok && ::fdatasync(fd.get()) == 0;
    ok = fd.close() && ok;
    ok = ok && ::rename(temporary.constData(), target.constData()) == 0;
    if (!ok) {
        ::unlink(temporary.constData());
        return false;
    }

    // The rename itself must reach the disk before we report the write as done.
    FileDescriptor folderFd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folderFd.isValid()) {
        ::fsync(folderFd.get());
    }
    return true;
}

void removeStaleTemporaries(const QString& path)
{
    QByteArray folder;
    QByteArray fileName;
    splitPath(QFile::encodeName(path), folder, fileName);
    const QByteArray prefix = temporaryPrefix(fileName);

    DIR* directory = ::opendir(folder.constData());
    if (directory == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(directory)) {
        const QByteArray name(entry->d_name);
        if (!name.startsWith(prefix)) {
            continue;
        }
        const qsizetype dot = name.lastIndexOf('.');
        if (dot <= prefix.size() || name.size() - dot - 1 != TemporarySuffixLength) {
            continue;
        }
        bool isNumber = false;
        const qint64 pid = name.mid(prefix.size(), dot - prefix.size()).toLongLong(&isNumber);
        if (!isNumber || pid <= 0 || pid > INT_MAX) {
            continue;
        }
        if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH) {
            ::unlinkat(::dirfd(directory), entry->d_name, 0);
        }
    }
    ::closedir(directory);
}

bool Lock::acquire(const QString& path, int timeoutMs)
{
    release();
    // The lock is on the folder of the file that a write writes: the file itself is replaced by
    // every write, and a lock on the old file would not keep anyone off the new one.
    QByteArray folder;
    QByteArray fileName;
    splitPath(linkTarget(QFile::encodeName(path)), folder, fileName);
    FileDescriptor fd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.isValid()) {
        // Nothing can be written there either; the write reports that.
        return true;
    }
    QDeadlineTimer deadline(timeoutMs);
    while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            return true; // a file system without locks: nothing to wait for
        }
        if (deadline.hasExpired()) {
            return false;
        }
        QThread::msleep(10);
    }
    m_handle = fd.get();
    fd.release();
    return true;
}

void Lock::release()
{
    if (m_handle >= 0) {
        ::close(int(m_handle)); // closing ends the lock
        m_handle = -1;
    }
}

} // namespace SettingsStorage
