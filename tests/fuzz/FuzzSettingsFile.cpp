// Any bytes as the settings file's text: finding, setting and erasing never crash nor read outside
// a buffer, and a value set is found again wherever the format can hold it. In memory: the file's
// I/O has tests of its own, so every run here costs microseconds.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <QByteArray>

#include <fuzzer/FuzzedDataProvider.h>

#include "settings/IniText.h"
#include "settings/SettingsKeys.h"

namespace {

bool blank(char c)
{
    return c == ' ' || c == '\t' || c == '\v';
}

bool hasLineBreakOrNul(const QByteArray& bytes)
{
    return bytes.contains('\r') || bytes.contains('\n') || bytes.contains('\0');
}

bool edgesBlank(const QByteArray& bytes)
{
    return !bytes.isEmpty() && (blank(bytes.front()) || blank(bytes.back()));
}

// A section or key name that a header or entry line can carry and give back unchanged.
bool storableName(const QByteArray& name)
{
    return !name.isEmpty() && !hasLineBreakOrNul(name) && !edgesBlank(name);
}

// Values are written byte for byte, so the reader's trimming, unquoting and length limit decide
// which ones come back as they went in.
bool storableValue(const QByteArray& value)
{
    const bool quoted
        = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front();
    return !hasLineBreakOrNul(value) && !edgesBlank(value) && !quoted && value.size() < IniText::MaxValueLength;
}

QByteArray bytes(const std::string& text)
{
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "%s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const QByteArray section = bytes(input.ConsumeRandomLengthString(64));
    const QByteArray key = bytes(input.ConsumeRandomLengthString(64));
    const QByteArray value = bytes(input.ConsumeRandomLengthString(4096));
    const QByteArray text = bytes(input.ConsumeRemainingBytesAsString());

    for (const QByteArray& name : {section, SettingsKeys::Settings, SettingsKeys::Application}) {
        if (const std::optional<QByteArray> found = IniText::findValue(text, name, key)) {
            check(found->size() <= IniText::MaxValueLength, "a value longer than the read limit");
        }
    }
    const QByteArray cut = IniText::cutValue(value);
    check(cut.size() <= IniText::MaxValueLength && value.startsWith(cut), "a cut that is not a prefix");
    check(IniText::defaultValue(value).size() <= IniText::MaxValueLength, "a default longer than the read limit");

    const QByteArray written = IniText::setValue(text, section, key, value);
    const bool storable = storableName(section) && section.indexOf(']') < 0 && storableName(key) && key.indexOf('=') < 0
        && key.front() != ';' && key.front() != '[' && storableValue(value);
    if (storable) {
        check(IniText::findValue(written, section, key) == value, "written value did not read back");
    }

    if (const std::optional<QByteArray> erased = IniText::eraseSection(written, section)) {
        check(erased->size() < written.size(), "an erase that removed nothing");
    }
    return 0;
}
