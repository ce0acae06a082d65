#pragma once

#include <optional>

#include <QByteArray>

// The settings file's text as bytes: finding, setting and erasing, by the rules of the Windows
// private-profile functions (kept with the project's documents). Pure functions over an image of
// the file, so the file's I/O lives elsewhere.
//
// Section and key names are passed as a program passes them: outer spaces are dropped and names
// compare ignoring case in ASCII and in the letters of windows-1250.
namespace IniText {

// Windows hands reads a buffer of 2048 characters, terminator included.
constexpr qsizetype MaxValueLength = 2047;

// The value of the first entry of key in the first section of that name, blank-trimmed,
// unquoted and cut to MaxValueLength; nothing when there is no such entry.
std::optional<QByteArray> findValue(const QByteArray& text, const QByteArray& section, const QByteArray& key);

// The same entry's value as the file holds it: blank-trimmed only, its quotes kept and nothing cut.
// Written back as it is, the entry reads as it did.
std::optional<QByteArray> findStoredValue(const QByteArray& text, const QByteArray& section, const QByteArray& key);

// A stored value as a read gives it before the cut: without the quotes around it.
QByteArray unquoted(const QByteArray& stored);

// What a read gives when the key is missing: the default without trailing spaces, cut as a value.
QByteArray defaultValue(const QByteArray& value);

// The text with the key set to value: the entry's value replaced, or the entry added after the
// section's last entry, or the section added at the end. Of each name and the value only the
// first line is written: no caller can add a line to the file.
QByteArray setValue(const QByteArray& text, const QByteArray& section, const QByteArray& key, const QByteArray& value);

// The text without the section's header and entries (its comments and blank lines stay);
// nothing when the text has no such section.
std::optional<QByteArray> eraseSection(const QByteArray& text, const QByteArray& section);

// A value cut to at most limit bytes without splitting a character and so that it is decoded the
// way the whole value would be (see textCut).
QByteArray cutValue(const QByteArray& value, qsizetype limit = MaxValueLength);

// The bytes with what follows the first line break dropped.
QByteArray firstLine(const QByteArray& bytes);

} // namespace IniText
