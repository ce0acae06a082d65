#pragma once

#include <QByteArray>
#include <QList>

#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

// The lists of the settings file: "Count", then "Command[0]"… in [SendBefore] and [SendAfter], or
// "Name[0]", "Path[0]", "Parameters[0]"… in [Application].
namespace SettingsLists {

inline const QByteArray Count = QByteArrayLiteral("Count");
inline const QByteArray CommandStem = QByteArrayLiteral("Command[");
inline const QByteArray NameStem = QByteArrayLiteral("Name[");
inline const QByteArray PathStem = QByteArrayLiteral("Path[");
inline const QByteArray ParametersStem = QByteArrayLiteral("Parameters[");

// A list holds at most this many entries; a stored "Count" is brought into 0..MaxListEntries.
constexpr int MaxListEntries = 255;

// The program list's raw "Count" as the launcher's start-up reads it (readListCount brings it into range).
inline const SettingsKeys::Setting<int> ApplicationCount {SettingsKeys::Application, Count, 0, 0};

// "Command[3]".
QByteArray listKey(const QByteArray& stem, int index);

// The list's "Count" brought into 0..MaxListEntries.
int readListCount(const SettingsFile& file, const QByteArray& section);
inline int readListCount(const SettingsFile& file, CommandList list)
{
    return readListCount(file, commandListSection(list));
}

// One entry of the program list.
struct ApplicationEntry
{
    QByteArray name;
    QByteArray path;
    QByteArray parameters;

    bool operator==(const ApplicationEntry& other) const
    {
        return name == other.name && path == other.path && parameters == other.parameters;
    }
};

// One part of the program list's entry at index, read when it is asked for: the chooser reads a
// row's path and name and nothing more.
QByteArray readApplicationName(const SettingsFile& file, int index);
QByteArray readApplicationPath(const SettingsFile& file, int index);
QByteArray readApplicationParameters(const SettingsFile& file, int index);

// Each command whole, also one longer than a read of a single key returns: the exchange tells such
// a command from one it can send, rather than sending a part of it.
QList<QByteArray> readCommandList(const SettingsFile& file, CommandList list);
// Name, path and parameters of each entry, read in that order.
QList<ApplicationEntry> readApplicationList(const SettingsFile& file);

// The lists as the file holds them, to show them and write back what nobody changed; a missing
// entry is an empty one.
QList<SettingsFile::StoredEntry> readStoredCommandList(const SettingsFile& file, CommandList list);
struct StoredApplication
{
    SettingsFile::StoredEntry name;
    SettingsFile::StoredEntry path;
    SettingsFile::StoredEntry parameters;
};
QList<StoredApplication> readStoredApplicationList(const SettingsFile& file);

// Erase the section, write "Count" (also 0), then the entries in index order.
void rewriteCommandList(SettingsFile& file, CommandList list, const QList<QByteArray>& commands);
void rewriteApplicationList(SettingsFile& file, const QList<ApplicationEntry>& applications);

} // namespace SettingsLists
