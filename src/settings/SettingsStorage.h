#pragma once

#include <QByteArray>
#include <QString>

// The file system side of SettingsFile, one implementation per system.
namespace SettingsStorage {

enum class ReadResult {
    Read,
    Missing, // no file (or no folder) at the path
    Unreadable, // something is there that cannot be read as a file
};

ReadResult readAll(const QString& path, QByteArray& bytes);

// Replaces the file at path with bytes so that a crash or power cut leaves either the old file or
// the new one: written beside it, flushed, renamed over it. Keeps the file's permissions. Fails on
// a read-only file or folder. Returns false on any failure and leaves the old file as it was.
bool replace(const QString& path, const QByteArray& bytes);

// Removes temporary files that writers of the file at path left behind when they died mid-write.
void removeStaleTemporaries(const QString& path);

} // namespace SettingsStorage
