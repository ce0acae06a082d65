#pragma once

#include <QByteArray>
#include <QString>

// The file system side of SettingsFile, one implementation per system.
namespace SettingsStorage {

enum class ReadResult {
    Read,
    Missing, // no file (or no folder) at the path
    Unreadable, // something is there that cannot be read as a file
    TooLarge, // a file over MaxFileSize
};

// No real settings file comes near this; reading a bigger one whole could exhaust the memory.
constexpr qint64 MaxFileSize = 64 * 1024 * 1024;

// Anything that is not a regular file once links are followed (a folder, a FIFO, a device) is
// Unreadable, found so without blocking.
ReadResult readAll(const QString& path, QByteArray& bytes);

// Replaces the file at path with bytes so that a crash or power cut leaves either the old file or
// the new one: written beside it, flushed, renamed over it. Through a link, even one whose target
// does not exist yet, the target is written and the link kept. Keeps the file's permissions and
// owner. Where the folder refuses a new file but the file itself is writable, or where a new file
// could not be given the old one's owner, the file is written in place instead: whole, flushed,
// keeping owner and permissions. Fails on a read-only file. Returns false on any failure.
bool replace(const QString& path, const QByteArray& bytes);

// Removes temporary files that writers of the file at path left behind when they died mid-write.
void removeStaleTemporaries(const QString& path);

// The advisory lock that every read-edit-replace of the file at path holds from its read to its
// replace, so that no program's edit undoes another's. Programs that do not take it are not kept
// out.
class Lock
{
public:
    Lock() = default;
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    ~Lock() { release(); }

    // Waits at most timeoutMs for the lock; false when it was not had in that time.
    bool acquire(const QString& path, int timeoutMs);
    void release();

private:
    qintptr m_handle = -1;
};

} // namespace SettingsStorage
