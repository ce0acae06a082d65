#include "settings/SettingsStorage.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace SettingsStorage {

ReadResult readAll(const QString& path, QByteArray& bytes)
{
    bytes.clear();
    const QFileInfo info(path);
    if (!info.exists()) {
        return ReadResult::Missing;
    }
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        return ReadResult::Unreadable;
    }
    if (file.size() > MaxFileSize) {
        return ReadResult::TooLarge;
    }
    bytes = file.readAll();
    return file.error() == QFileDevice::NoError ? ReadResult::Read : ReadResult::Unreadable;
}

// QSaveFile writes beside the file, flushes it to the disk and renames it over the original; it
// refuses a read-only file.
bool replace(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// QSaveFile removes its own temporary file on every failure it sees.
void removeStaleTemporaries(const QString&) { }

// Not yet taken on Windows: the lock is always had.
bool Lock::acquire(const QString&, int)
{
    return true;
}

void Lock::release() { }

} // namespace SettingsStorage
