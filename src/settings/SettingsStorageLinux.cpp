#include "settings/SettingsStorage.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QRandomGenerator>

#include "settings/FileDescriptor.h"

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
    FileDescriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    if (!fd.isValid()) {
        return errno == ENOENT || errno == ENOTDIR ? ReadResult::Missing : ReadResult::Unreadable;
    }
    struct stat status;
    if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return ReadResult::Unreadable;
    }
    // The size is a hint only: the other program may be replacing the file under us.
    bytes.resize(qsizetype(status.st_size) + 1);
    qsizetype used = 0;
    for (;;) {
        if (used == bytes.size()) {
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
    QByteArray target = QFile::encodeName(path);
    struct stat status;
    bool exists = ::lstat(target.constData(), &status) == 0;
    if (exists && S_ISLNK(status.st_mode)) {
        // Replace what the link points at and keep the link.
        char resolved[PATH_MAX];
        if (::realpath(target.constData(), resolved) != nullptr) {
            target = resolved;
            exists = ::stat(target.constData(), &status) == 0;
        } else {
            exists = false;
        }
    }
    if (exists && (!S_ISREG(status.st_mode) || !isWritable(target.constData(), status))) {
        return false;
    }

    QByteArray folder;
    QByteArray fileName;
    splitPath(target, folder, fileName);
    struct stat folderStatus;
    if (::stat(folder.constData(), &folderStatus) != 0 || !S_ISDIR(folderStatus.st_mode)
        || !isWritable(folder.constData(), folderStatus)) {
        return false;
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
        ok = ::fchmod(fd.get(), status.st_mode & 07777) == 0;
        if (ok && (status.st_uid != ::geteuid() || status.st_gid != ::getegid())) {
            // Only root can give the file back to its owner; anyone else keeps the new file.
            [[maybe_unused]] const int ignored = ::fchown(fd.get(), status.st_uid, status.st_gid);
        }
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

} // namespace SettingsStorage
