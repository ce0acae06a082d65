#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QString>

#include "settings/SettingsStorage.h"

// The shared INI file: a path, the file system under it (SettingsStorage) and, during a batch, an
// image of the file held in memory. What is read from or changed in the bytes is IniText's.
//
// Names and values are bytes and are never re-encoded: text goes between bytes and the user
// through TextCodec. Every read goes to the file at the moment of the call; every write re-reads
// the file, makes exactly one edit and replaces the file atomically (written beside it, flushed,
// renamed over it), so a power cut leaves the old file or the new one. Each read-edit-replace, and
// each editing batch from its read to its commit, holds the file's advisory lock, so that one
// program's write never undoes another's; a lock not had in LockTimeoutMs is a write error. A
// failed write or erase, and any use of a file over SettingsStorage::MaxFileSize, throws
// SettingsError("Unable to write to <full path>").
class SettingsFile
{
public:
    static constexpr int LockTimeoutMs = 5000;

    // An entry as the file holds it.
    struct StoredEntry
    {
        // What readString gives before it is cut to what a read returns whole.
        QByteArray value;
        // The bytes between the blanks around the value, quotes kept: written back as they are, the
        // entry reads as it did.
        QByteArray bytes;

        // What readString gives: the value cut.
        QByteArray read() const;
    };

    SettingsFile() = default;
    explicit SettingsFile(const QString& path) { open(path); }

    // Binds to the path; neither reads, creates nor locks the file.
    void open(const QString& path);
    bool isOpen() const { return !m_path.isEmpty(); }
    const QString& path() const { return m_path; }

    QByteArray readString(const QByteArray& section, const QByteArray& key, const QByteArray& defaultValue) const;
    int readInteger(const QByteArray& section, const QByteArray& key, int defaultValue) const;
    // The entry whole; nothing when the file has no such entry.
    std::optional<StoredEntry> readEntry(const QByteArray& section, const QByteArray& key) const;
    bool readBool(const QByteArray& section, const QByteArray& key, bool defaultValue) const;

    void writeString(const QByteArray& section, const QByteArray& key, const QByteArray& value);
    void writeInteger(const QByteArray& section, const QByteArray& key, int value);
    void writeBool(const QByteArray& section, const QByteArray& key, bool value);
    void eraseSection(const QByteArray& section);

    // Writes are already on disk; releasing only unbinds.
    void release();

    // A batch reads the file once; until it is committed, reads see and writes edit that image in
    // memory, each write by the same rules as a write to the file. The commit replaces the file
    // atomically once, so a whole save (a thousand keys) costs one flush and a power cut or a
    // failure leaves all of it or none of it. Use SettingsBatch rather than these.
    void beginBatch(bool forEditing);
    void commitBatch();
    void abandonBatch();

private:
    // The file's bytes as read, or as a batch has edited them.
    struct Image
    {
        QByteArray data;
        SettingsStorage::ReadResult state = SettingsStorage::ReadResult::Missing;
    };

    Image readImage() const;
    // One read-edit-replace under the lock: change gives the new bytes, or nothing to leave the
    // file as it is. In a batch, the held image is edited instead.
    void edit(const std::function<std::optional<QByteArray>(const Image&)>& change);
    void replaceFile(const QByteArray& bytes);
    [[noreturn]] void throwWriteError() const;

    QString m_path;
    bool m_staleTemporariesRemoved = false;
    // Held while a batch runs, with the lock of an editing batch.
    std::optional<Image> m_image;
    bool m_imageChanged = false;
    SettingsStorage::Lock m_lock;
};

// Reads or writes many keys as one: the file is read once when the batch begins and written once
// by commit(); a file that cannot be read gives defaults and makes the first write throw. A batch
// left without a commit (an error on the way) writes nothing.
class SettingsBatch
{
public:
    enum class Purpose {
        Edit, // holds the file's lock from the read to the commit
        Read, // only reads: takes no lock, so it may last while a box waits for the user
    };

    explicit SettingsBatch(SettingsFile& file, Purpose purpose = Purpose::Edit)
        : m_file(file)
    {
        m_file.beginBatch(purpose == Purpose::Edit);
    }
    ~SettingsBatch()
    {
        if (!m_done) {
            m_file.abandonBatch();
        }
    }
    SettingsBatch(const SettingsBatch&) = delete;
    SettingsBatch& operator=(const SettingsBatch&) = delete;

    void commit()
    {
        m_done = true;
        m_file.commitBatch();
    }

private:
    SettingsFile& m_file;
    bool m_done = false;
};

// Integer parsing as the INI class does it ("0x10", "$1F", decimal); nothing for anything else.
std::optional<int> settingsInteger(const QByteArray& text);
// The same, with a default for a text that is no number.
int parseSettingsInteger(const QByteArray& text, int defaultValue);
