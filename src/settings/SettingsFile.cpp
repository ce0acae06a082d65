#include "settings/SettingsFile.h"

#include <utility>

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include "settings/IniText.h"
#include "settings/SettingsError.h"
#include "settings/SettingsStorage.h"

using namespace Qt::Literals::StringLiterals;

void SettingsFile::open(const QString& path)
{
    m_path = path;
    m_staleTemporariesRemoved = false;
    m_image.reset();
    m_lock.release();
}

QByteArray SettingsFile::StoredEntry::read() const
{
    return IniText::cutValue(value);
}

std::optional<SettingsFile::StoredEntry> SettingsFile::readEntry(const QByteArray& section, const QByteArray& key) const
{
    const Image image = m_image ? *m_image : readImage();
    if (image.state == SettingsStorage::ReadResult::TooLarge) {
        throwWriteError();
    }
    if (image.state != SettingsStorage::ReadResult::Read) {
        return std::nullopt;
    }
    std::optional<QByteArray> stored = IniText::findStoredValue(image.data, section, key);
    if (!stored) {
        return std::nullopt;
    }
    return StoredEntry {IniText::unquoted(*stored), *std::move(stored)};
}

QByteArray
SettingsFile::readString(const QByteArray& section, const QByteArray& key, const QByteArray& defaultValue) const
{
    const Image image = m_image ? *m_image : readImage();
    if (image.state == SettingsStorage::ReadResult::TooLarge) {
        throwWriteError();
    }
    if (image.state == SettingsStorage::ReadResult::Read) {
        if (std::optional<QByteArray> value = IniText::findValue(image.data, section, key)) {
            return *std::move(value);
        }
    }
    return IniText::defaultValue(defaultValue);
}

int SettingsFile::readInteger(const QByteArray& section, const QByteArray& key, int defaultValue) const
{
    return parseSettingsInteger(readString(section, key, QByteArray()), defaultValue);
}

bool SettingsFile::readBool(const QByteArray& section, const QByteArray& key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void SettingsFile::writeString(const QByteArray& section, const QByteArray& key, const QByteArray& value)
{
    edit([&](const Image& image) -> std::optional<QByteArray> {
        return IniText::setValue(image.data, section, key, value);
    });
}

void SettingsFile::writeInteger(const QByteArray& section, const QByteArray& key, int value)
{
    writeString(section, key, QByteArray::number(value));
}

void SettingsFile::writeBool(const QByteArray& section, const QByteArray& key, bool value)
{
    writeString(section, key, value ? QByteArrayLiteral("1") : QByteArrayLiteral("0"));
}

void SettingsFile::eraseSection(const QByteArray& section)
{
    edit([&](const Image& image) -> std::optional<QByteArray> {
        if (image.state == SettingsStorage::ReadResult::Missing) {
            // As on Windows, erasing in a missing file leaves an empty one.
            return QByteArray();
        }
        return IniText::eraseSection(image.data, section);
    });
}

void SettingsFile::beginBatch(bool forEditing)
{
    if (forEditing && !m_lock.acquire(m_path, LockTimeoutMs)) {
        throwWriteError();
    }
    m_image = readImage();
    m_imageChanged = false;
}

void SettingsFile::commitBatch()
{
    const auto unlock = qScopeGuard([this] { m_lock.release(); });
    if (!m_image) {
        return;
    }
    const Image image = std::move(*m_image);
    m_image.reset();
    if (std::exchange(m_imageChanged, false)) {
        replaceFile(image.data);
    }
}

void SettingsFile::abandonBatch()
{
    m_image.reset();
    m_lock.release();
}

SettingsFile::Image SettingsFile::readImage() const
{
    Image image;
    image.state = SettingsStorage::readAll(m_path, image.data);
    return image;
}

void SettingsFile::edit(const std::function<std::optional<QByteArray>(const Image&)>& change)
{
    // A batch holds the lock already.
    SettingsStorage::Lock lock;
    if (!m_image && !lock.acquire(m_path, LockTimeoutMs)) {
        throwWriteError();
    }
    const Image image = m_image ? *m_image : readImage();
    if (image.state == SettingsStorage::ReadResult::Unreadable
        || image.state == SettingsStorage::ReadResult::TooLarge) {
        throwWriteError();
    }
    std::optional<QByteArray> result = change(image);
    if (!result) {
        return;
    }
    if (!m_image) {
        replaceFile(*result);
        return;
    }
    m_image->data = *std::move(result);
    m_image->state = SettingsStorage::ReadResult::Read;
    m_imageChanged = true;
}

void SettingsFile::release()
{
    m_image.reset();
    m_lock.release();
    m_path.clear();
}

void SettingsFile::replaceFile(const QByteArray& bytes)
{
    if (!m_staleTemporariesRemoved) {
        SettingsStorage::removeStaleTemporaries(m_path);
        m_staleTemporariesRemoved = true;
    }
    if (!SettingsStorage::replace(m_path, bytes)) {
        throwWriteError();
    }
}

void SettingsFile::throwWriteError() const
{
    throw SettingsError(u"Unable to write to %1"_s.arg(QDir::toNativeSeparators(QFileInfo(m_path).absoluteFilePath())));
}

std::optional<int> settingsInteger(const QByteArray& text)
{
    const char* at = text.constData();
    const char* const end = at + text.size();
    // "0x1F" is turned into "$1F" before the number is read.
    bool hex = false;
    if (text.size() > 2 && at[0] == '0' && (at[1] == 'x' || at[1] == 'X')) {
        hex = true;
        at += 2;
    } else {
        while (at < end && *at == ' ') {
            ++at;
        }
    }
    bool negative = false;
    if (!hex && at < end && (*at == '+' || *at == '-')) {
        negative = *at == '-';
        ++at;
    }
    if (!hex && at < end) {
        if (*at == '$' || *at == 'x' || *at == 'X') {
            hex = true;
            ++at;
        } else if (*at == '0' && end - at >= 2 && (at[1] == 'x' || at[1] == 'X')) {
            hex = true;
            at += 2;
        }
    }
    if (at == end) {
        return std::nullopt;
    }
    const quint64 limit = hex ? 0xFFFFFFFFu : negative ? 2147483648u : 2147483647u;
    quint64 value = 0;
    for (; at < end; ++at) {
        const char c = *at;
        int digit = -1;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (hex && c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (hex && c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return std::nullopt;
        }
        value = value * (hex ? 16 : 10) + quint64(digit);
        if (value > limit) {
            return std::nullopt;
        }
    }
    // A hex number is a 32-bit pattern; the sign applies to that pattern, wrapping as the CPU does.
    const quint32 bits = negative ? 0u - quint32(value) : quint32(value);
    return static_cast<qint32>(bits);
}

int parseSettingsInteger(const QByteArray& text, int defaultValue)
{
    return settingsInteger(text).value_or(defaultValue);
}
