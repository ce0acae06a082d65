#include "settings/IniText.h"

#include <array>
#include <cstring>

#include "core/NameText.h"
#include "settings/TextCodec.h"

namespace IniText {

namespace {

// Names compare ignoring case in ASCII and in the letters of windows-1250.
constexpr std::array<unsigned char, 256> makeFoldTable()
{
    std::array<unsigned char, 256> table {};
    for (int c = 0; c < 256; ++c) {
        table[std::size_t(c)] = static_cast<unsigned char>(c);
    }
    for (int c = 'A'; c <= 'Z'; ++c) {
        table[std::size_t(c)] = static_cast<unsigned char>(lowerAscii(char(c)));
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

// The value between the blanks around it, quotes kept.
QByteArray storedValueOf(const QByteArray& data, const Location& location)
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
    return data.mid(begin, end - begin);
}

const QByteArray LineBreak = QByteArrayLiteral("\r\n");

} // namespace

std::optional<QByteArray> findStoredValue(const QByteArray& text, const QByteArray& section, const QByteArray& key)
{
    const QByteArray wantedKey = stripSpaces(key);
    const Location location = locate(text, stripSpaces(section), &wantedKey);
    if (!location.keyFound) {
        return std::nullopt;
    }
    return storedValueOf(text, location);
}

QByteArray unquoted(const QByteArray& stored)
{
    const qsizetype size = stored.size();
    if (size >= 2 && (stored.front() == '"' || stored.front() == '\'') && stored.back() == stored.front()) {
        return stored.mid(1, size - 2);
    }
    return stored;
}

std::optional<QByteArray> findValue(const QByteArray& text, const QByteArray& section, const QByteArray& key)
{
    const std::optional<QByteArray> stored = findStoredValue(text, section, key);
    if (!stored) {
        return std::nullopt;
    }
    return cutValue(unquoted(*stored));
}

QByteArray defaultValue(const QByteArray& value)
{
    qsizetype end = value.size();
    while (end > 0 && value.at(end - 1) == ' ') {
        --end;
    }
    return cutValue(value.left(end));
}

QByteArray setValue(const QByteArray& text, const QByteArray& section, const QByteArray& key, const QByteArray& value)
{
    // A line break would end the entry there and make what follows a line of its own: a pasted
    // "Nav\n[Window 1024x768]\nLeft=-4000" would add a section and a key nobody wrote, and a
    // command would be split in two. Whatever a caller passes, only its first line is written, as a
    // single-line edit box on Windows keeps only the first line of a pasted text.
    const QByteArray& data = text;
    const QByteArray wantedSection = stripSpaces(firstLine(section));
    const QByteArray wantedKey = stripSpaces(firstLine(key));
    const QByteArray oneLineValue = firstLine(value);
    const Location location = locate(data, wantedSection, &wantedKey);

    QByteArray result;
    result.reserve(data.size() + wantedSection.size() + wantedKey.size() + oneLineValue.size() + 8);
    if (location.keyFound) {
        // Everything up to and including '=' stays, so the key keeps the file's spelling.
        result.append(data.constData(), location.valueStart);
        result.append(oneLineValue);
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
        result.append(wantedKey).append('=').append(oneLineValue).append(LineBreak);
        result.append(data.constData() + insertAt, data.size() - insertAt);
    } else {
        result.append(data);
        if (!data.isEmpty() && !data.endsWith('\r') && !data.endsWith('\n')) {
            result.append(LineBreak);
        }
        result.append('[').append(wantedSection).append(']').append(LineBreak);
        result.append(wantedKey).append('=').append(oneLineValue).append(LineBreak);
    }
    return result;
}

std::optional<QByteArray> eraseSection(const QByteArray& text, const QByteArray& section)
{
    const QByteArray& data = text;
    const Location location = locate(data, stripSpaces(section), nullptr);
    if (!location.sectionFound) {
        return std::nullopt;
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
    return result;
}

QByteArray cutValue(const QByteArray& value, qsizetype limit)
{
    return value.left(textCut(value, limit));
}

QByteArray firstLine(const QByteArray& bytes)
{
    const qsizetype cr = bytes.indexOf('\r');
    const qsizetype lf = bytes.indexOf('\n');
    const qsizetype cut = cr < 0 ? lf : lf < 0 ? cr : std::min(cr, lf);
    return cut < 0 ? bytes : bytes.left(cut);
}

} // namespace IniText
