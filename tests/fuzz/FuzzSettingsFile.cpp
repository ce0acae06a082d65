// Any bytes as a settings file: reading never crashes nor reads outside a buffer, and a write
// followed by a read returns what was written wherever the file format can hold it.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <fuzzer/FuzzedDataProvider.h>

#include "settings/SettingsError.h"
#include "settings/SettingsFile.h"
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
    return !hasLineBreakOrNul(value) && !edgesBlank(value) && !quoted && value.size() < 2047;
}

// In memory where the system has it: every write is flushed to disk, which tmpfs makes cheap.
QString settingsPath()
{
    static const QTemporaryDir folder(QDir(QStringLiteral("/dev/shm")).exists()
                                          ? QStringLiteral("/dev/shm/trovenix-fuzz-XXXXXX")
                                          : QDir::tempPath() + QStringLiteral("/trovenix-fuzz-XXXXXX"));
    if (!folder.isValid()) {
        std::abort();
    }
    return folder.filePath(QStringLiteral("Trovenix.ini"));
}

QByteArray bytes(const std::string& text)
{
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const QByteArray section = bytes(input.ConsumeRandomLengthString(64));
    const QByteArray key = bytes(input.ConsumeRandomLengthString(64));
    const QByteArray value = bytes(input.ConsumeRandomLengthString(256));
    const QByteArray fileBytes = bytes(input.ConsumeRemainingBytesAsString());

    const QString path = settingsPath();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(fileBytes) != fileBytes.size()) {
            std::abort();
        }
    }

    SettingsFile settings(path);
    for (const QByteArray& name : {section, SettingsKeys::Settings, SettingsKeys::Application}) {
        (void)settings.readString(name, key, QByteArrayLiteral("default  "));
        (void)settings.readInteger(name, key, 7);
        (void)settings.readBool(name, SettingsKeys::Count, true);
    }
    (void)SettingsKeys::readCommandList(settings, SettingsKeys::SendBeforeSection);
    (void)SettingsKeys::readApplicationList(settings);

    try {
        settings.writeString(section, key, value);
    } catch (const SettingsError&) {
        std::abort(); // the folder exists and is ours: a write cannot fail here
    }
    const bool storable = storableName(section) && section.indexOf(']') < 0 && storableName(key) && key.indexOf('=') < 0
        && key.front() != ';' && key.front() != '[' && storableValue(value);
    if (storable && settings.readString(section, key, QByteArrayLiteral("\x01missing")) != value) {
        std::fprintf(stderr, "written value did not read back\n");
        std::abort();
    }

    try {
        settings.eraseSection(section);
    } catch (const SettingsError&) {
        std::abort();
    }
    return 0;
}
