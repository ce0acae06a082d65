#pragma once

#include <QByteArray>
#include <QString>

// The shared INI file, read and written the way the Windows private-profile functions do it
// (see the compatibility rules kept with the project's documents).
//
// Names and values are bytes and are never re-encoded: text goes between bytes and the user
// through TextCodec. Every read goes to the file at the moment of the call; every write re-reads
// the file, makes exactly one edit and replaces the file atomically (written beside it, flushed,
// renamed over it), so a power cut leaves the old file or the new one. A failed write or erase
// throws SettingsError("Unable to write to <full path>").
class SettingsFile
{
public:
    SettingsFile() = default;
    explicit SettingsFile(const QString& path) { open(path); }

    // Binds to the path; neither reads, creates nor locks the file.
    void open(const QString& path);
    bool isOpen() const { return !m_path.isEmpty(); }
    const QString& path() const { return m_path; }

    QByteArray readString(const QByteArray& section, const QByteArray& key, const QByteArray& defaultValue) const;
    int readInteger(const QByteArray& section, const QByteArray& key, int defaultValue) const;
    bool readBool(const QByteArray& section, const QByteArray& key, bool defaultValue) const;

    void writeString(const QByteArray& section, const QByteArray& key, const QByteArray& value);
    void writeInteger(const QByteArray& section, const QByteArray& key, int value);
    void writeBool(const QByteArray& section, const QByteArray& key, bool value);
    void eraseSection(const QByteArray& section);

    // Writes are already on disk; releasing only unbinds.
    void release();

private:
    void replaceFile(const QByteArray& bytes);
    [[noreturn]] void throwWriteError() const;

    QString m_path;
    bool m_staleTemporariesRemoved = false;
};

// Integer parsing as the INI class does it ("0x10", "$1F", decimal; anything else -> default).
int parseSettingsInteger(const QByteArray& text, int defaultValue);
