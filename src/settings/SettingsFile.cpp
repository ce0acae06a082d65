#include "settings/SettingsFile.h"

#include <array>
#include <cstring>

#include <QDir>
#include <QFileInfo>

#include "settings/SettingsError.h"
#include "settings/SettingsStorage.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Windows hands reads a buffer of 2048 characters, terminator included.
constexpr qsizetype MaxValueLength = 2047;

// Names compare ignoring case in ASCII and in the letters of windows-1250.
constexpr std::array<unsigned char, 256> makeFoldTable()
{
    std::array<unsigned char, 256> table {};
    for (int c = 0; c < 256; ++c) {
        table[std::size_t(c)] = static_cast<unsigned char>(c);
    }
    for (int c = 'A'; c <= 'Z'; ++c) {
        table[std::size_t(c)] = static_cast<unsigned char>(c + 0x20);
    }
    constexpr unsigned char pairs[][2] = {{0x8A, 0x9A},
                                          {0x8C, 0x9C},
                                          {0x8D, 0x9D},
                                          {0x8E, 0x9E},
                                          {0x8F, 0x9F},
                                          {0xA3, 0xB3},
                                          {0xA5, 0xB9},
                                          {0xAA, 0xBA},
                                          {0xAF, 0xBF},
                                          {0xBC, 0xBE}};
    for (const auto& pair : pairs) {
        table[pair[0]] = pair[1];
    }
    for (int c = 0xC0; c <= 0xDE; ++c) {
        if (c != 0xD7) { // the multiplication sign, not a letter
            table[std::size_t(c)] = static_cast<unsigned char>(c + 0x20);
        }
    }
    return table;
}

constexpr std::array<unsigned char, 256> FoldTable = makeFoldTable();

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v';
}

bool namesEqual(const char* name, qsizetype length, const QByteArray& wanted)
{
    if (length != wanted.size()) {
        return false;
    }
    const char* other = wanted.constData();
    for (qsizetype i = 0; i < length; ++i) {
        if (FoldTable[static_cast<unsigned char>(name[i])] != FoldTable[static_cast<unsigned char>(other[i])]) {
            return false;
        }
    }
    return true;
}

// The section and key names a program passes in lose their outer spaces (tabs stay).
QByteArray stripSpaces(const QByteArray& name)
{
    qsizetype begin = 0;
    qsizetype end = name.size();
    while (begin < end && name.at(begin) == ' ') {
        ++begin;
    }
    while (end > begin && name.at(end - 1) == ' ') {
        --end;
    }
    return begin == 0 && end == name.size() ? name : name.mid(begin, end - begin);
}

struct Line
{
    qsizetype start = 0;
    qsizetype end = 0; // where the terminator begins
    qsizetype next = 0; // after the terminator

    bool hasTerminator() const { return next > end; }
};

// A line ends at CRLF, LF or a lone CR.
Line lineAt(const QByteArray& data, qsizetype start)
{
    const char* begin = data.constData();
    const qsizetype size = data.size();
    const auto* lf = static_cast<const char*>(std::memchr(begin + start, '\n', size_t(size - start)));
    const qsizetype lfAt = lf != nullptr ? lf - begin : size;
    const auto* cr = static_cast<const char*>(std::memchr(begin + start, '\r', size_t(lfAt - start)));
    Line line;
    line.start = start;
    if (cr != nullptr) {
        line.end = cr - begin;
        line.next = line.end + 1 < size && begin[line.end + 1] == '\n' ? line.end + 2 : line.end + 1;
    } else {
        line.end = lfAt;
        line.next = lfAt < size ? lfAt + 1 : size;
    }
    return line;
}

enum class LineKind {
    Blank,
    Comment,
    Header,
    Entry,
    Other,
};

struct ParsedLine
{
    LineKind kind = LineKind::Blank;
    qsizetype nameStart = 0; // header name or entry key, blank-trimmed
    qsizetype nameEnd = 0;
    qsizetype valueStart = 0; // after an entry's '='
};

ParsedLine parseLine(const QByteArray& data, const Line& line)
{
    const char* text = data.constData();
    ParsedLine parsed;
    qsizetype at = line.start;
    while (at < line.end && isBlank(text[at])) {
        ++at;
    }
    if (at == line.end) {
        return parsed;
    }
    qsizetype nameEnd = line.end;
    if (text[at] == '[') {
        parsed.kind = LineKind::Header;
        ++at;
        const auto* close = static_cast<const char*>(std::memchr(text + at, ']', size_t(line.end - at)));
        if (close != nullptr) {
            nameEnd = close - text;
        }
        while (at < nameEnd && isBlank(text[at])) {
            ++at;
        }
    } else if (text[at] == ';') {
        parsed.kind = LineKind::Comment;
        return parsed;
    } else {
        const auto* equals = static_cast<const char*>(std::memchr(text + at, '=', size_t(line.end - at)));
        if (equals == nullptr) {
            parsed.kind = LineKind::Other;
            return parsed;
        }
        parsed.kind = LineKind::Entry;
        nameEnd = equals - text;
        parsed.valueStart = nameEnd + 1;
    }
    while (nameEnd > at && isBlank(text[nameEnd - 1])) {
        --nameEnd;
    }
    parsed.nameStart = at;
    parsed.nameEnd = nameEnd;
    return parsed;
}

// Where a section and a key of it sit in the file. Only the first section of a name counts, and
// in it only the first entry of a key.
struct Location
{
    bool sectionFound = false;
    Line header;
    qsizetype sectionEnd = 0; // start of the next header, or the end of the file
    // After the section's last line that is neither blank nor a comment: where a new key goes.
    Line lastContent;
    bool keyFound = false;
    Line entry;
    qsizetype valueStart = 0;
};

// With a key, stops as soon as the key is found; otherwise walks to the end of the section.
Location locate(const QByteArray& data, const QByteArray& section, const QByteArray* key)
{
    Location location;
    const char* text = data.constData();
    qsizetype at = 0;
    while (at < data.size()) {
        const Line line = lineAt(data, at);
        at = line.next;
        const ParsedLine parsed = parseLine(data, line);
        if (parsed.kind == LineKind::Header) {
            if (location.sectionFound) {
                location.sectionEnd = line.start;
                return location;
            }
            if (namesEqual(text + parsed.nameStart, parsed.nameEnd - parsed.nameStart, section)) {
                location.sectionFound = true;
                location.header = line;
                location.lastContent = line;
            }
            continue;
        }
        if (!location.sectionFound || parsed.kind == LineKind::Blank || parsed.kind == LineKind::Comment) {
            continue;
        }
        location.lastContent = line;
        if (key != nullptr && parsed.kind == LineKind::Entry
            && namesEqual(text + parsed.nameStart, parsed.nameEnd - parsed.nameStart, *key)) {
            location.keyFound = true;
            location.entry = line;
            location.valueStart = parsed.valueStart;
            return location;
        }
    }
    location.sectionEnd = data.size();
    return location;
}

QByteArray truncated(QByteArray value)
{
    if (value.size() > MaxValueLength) {
        value.truncate(MaxValueLength);
    }
    return value;
}

QByteArray valueOf(const QByteArray& data, const Location& location)
{
    const char* text = data.constData();
    qsizetype begin = location.valueStart;
    qsizetype end = location.entry.end;
    while (begin < end && isBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && isBlank(text[end - 1])) {
        --end;
    }
    if (end - begin >= 2 && (text[begin] == '"' || text[begin] == '\'') && text[end - 1] == text[begin]) {
        ++begin;
        --end;
    }
    return truncated(data.mid(begin, end - begin));
}

const QByteArray LineBreak = QByteArrayLiteral("\r\n");

} // namespace

void SettingsFile::open(const QString& path)
{
    m_path = path;
    m_staleTemporariesRemoved = false;
    m_batch.reset();
}

QByteArray
SettingsFile::readString(const QByteArray& section, const QByteArray& key, const QByteArray& defaultValue) const
{
    QByteArray fileData;
    const QByteArray* data = nullptr;
    if (m_batch) {
        if (m_batch->state == SettingsStorage::ReadResult::Read) {
            data = &m_batch->data;
        }
    } else if (SettingsStorage::readAll(m_path, fileData) == SettingsStorage::ReadResult::Read) {
        data = &fileData;
    }
    if (data != nullptr) {
        const QByteArray wantedKey = stripSpaces(key);
        const Location location = locate(*data, stripSpaces(section), &wantedKey);
        if (location.keyFound) {
            return valueOf(*data, location);
        }
    }
    qsizetype end = defaultValue.size();
    while (end > 0 && defaultValue.at(end - 1) == ' ') {
        --end;
    }
    return truncated(defaultValue.left(end));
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
    const QByteArray data = currentContent();
    const QByteArray wantedSection = stripSpaces(section);
    const QByteArray wantedKey = stripSpaces(key);
    const Location location = locate(data, wantedSection, &wantedKey);

    QByteArray result;
    result.reserve(data.size() + wantedSection.size() + wantedKey.size() + value.size() + 8);
    if (location.keyFound) {
        // Everything up to and including '=' stays, so the key keeps the file's spelling.
        result.append(data.constData(), location.valueStart);
        result.append(value);
        if (!location.entry.hasTerminator()) {
            result.append(LineBreak);
        }
        result.append(data.constData() + location.entry.end, data.size() - location.entry.end);
    } else if (location.sectionFound) {
        const qsizetype insertAt = location.lastContent.next;
        result.append(data.constData(), insertAt);
        if (!location.lastContent.hasTerminator()) {
            result.append(LineBreak);
        }
        result.append(wantedKey).append('=').append(value).append(LineBreak);
        result.append(data.constData() + insertAt, data.size() - insertAt);
    } else {
        result.append(data);
        if (!data.isEmpty() && !data.endsWith('\r') && !data.endsWith('\n')) {
            result.append(LineBreak);
        }
        result.append('[').append(wantedSection).append(']').append(LineBreak);
        result.append(wantedKey).append('=').append(value).append(LineBreak);
    }
    store(result);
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
    bool exists = true;
    const QByteArray data = currentContent(&exists);
    if (!exists) {
        // As on Windows, erasing in a missing file leaves an empty one.
        store(QByteArray());
        return;
    }
    const Location location = locate(data, stripSpaces(section), nullptr);
    if (!location.sectionFound) {
        return;
    }
    // The header and every line of the section go, except comments and blank lines.
    QByteArray result;
    result.reserve(data.size());
    result.append(data.constData(), location.header.start);
    qsizetype at = location.header.next;
    while (at < location.sectionEnd) {
        const Line line = lineAt(data, at);
        at = line.next;
        const LineKind kind = parseLine(data, line).kind;
        if (kind == LineKind::Blank || kind == LineKind::Comment) {
            result.append(data.constData() + line.start, line.next - line.start);
        }
    }
    result.append(data.constData() + location.sectionEnd, data.size() - location.sectionEnd);
    store(result);
}

void SettingsFile::beginBatch()
{
    Batch batch;
    batch.state = SettingsStorage::readAll(m_path, batch.data);
    m_batch = std::move(batch);
}

void SettingsFile::commitBatch()
{
    if (!m_batch) {
        return;
    }
    const Batch batch = std::move(*m_batch);
    m_batch.reset();
    if (batch.changed) {
        replaceFile(batch.data);
    }
}

void SettingsFile::abandonBatch()
{
    m_batch.reset();
}

QByteArray SettingsFile::currentContent(bool* exists) const
{
    QByteArray data;
    const SettingsStorage::ReadResult result = m_batch ? m_batch->state : SettingsStorage::readAll(m_path, data);
    if (m_batch) {
        data = m_batch->data;
    }
    if (result == SettingsStorage::ReadResult::Unreadable) {
        throwWriteError();
    }
    if (exists != nullptr) {
        *exists = result == SettingsStorage::ReadResult::Read;
    }
    return data;
}

void SettingsFile::store(const QByteArray& bytes)
{
    if (m_batch) {
        m_batch->data = bytes;
        m_batch->state = SettingsStorage::ReadResult::Read;
        m_batch->changed = true;
        return;
    }
    replaceFile(bytes);
}

void SettingsFile::release()
{
    m_batch.reset();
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

int parseSettingsInteger(const QByteArray& text, int defaultValue)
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
        return defaultValue;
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
            return defaultValue;
        }
        value = value * (hex ? 16 : 10) + quint64(digit);
        if (value > limit) {
            return defaultValue;
        }
    }
    // A hex number is a 32-bit pattern; the sign applies to that pattern, wrapping as the CPU does.
    const quint32 bits = negative ? 0u - quint32(value) : quint32(value);
    return static_cast<qint32>(bits);
}
