#pragma once

#include <algorithm>
#include <string_view>

#include <QString>

// Small rules on names shared by the settings file, the process table and the launcher.

// A to Z as a to z; every other byte as it is.
constexpr char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// a to z compare without case; every other byte, each byte of a Polish letter included, exactly.
constexpr bool sameIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

// What follows the last '/', '\' or ':' of a path: Linux paths and Windows paths alike (a drive
// colon, or a Wine program's argv[0]).
constexpr std::string_view fileNamePart(std::string_view path)
{
    const std::size_t separator = path.find_last_of("/\\:");
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

inline QString fileNamePart(const QString& path)
{
    const qsizetype cut = std::max({path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'), path.lastIndexOf(u':')});
    return path.mid(cut + 1);
}
