#include "settings/SettingsLists.h"

#include "settings/SettingsFile.h"

using SettingsKeys::Application;

namespace SettingsLists {

namespace {

QByteArray readApplicationPart(const SettingsFile& file, const QByteArray& stem, int index)
{
    return file.readString(Application, listKey(stem, index), QByteArray());
}

SettingsFile::StoredEntry readStored(const SettingsFile& file, const QByteArray& section, const QByteArray& key)
{
    return file.readEntry(section, key).value_or(SettingsFile::StoredEntry());
}

} // namespace

QByteArray listKey(const QByteArray& stem, int index)
{
    return stem + QByteArray::number(index) + ']';
}

int readListCount(const SettingsFile& file, const QByteArray& section)
{
    return qBound(0, file.readInteger(section, Count, 0), MaxListEntries);
}

QByteArray readApplicationName(const SettingsFile& file, int index)
{
    return readApplicationPart(file, NameStem, index);
}

QByteArray readApplicationPath(const SettingsFile& file, int index)
{
    return readApplicationPart(file, PathStem, index);
}

QByteArray readApplicationParameters(const SettingsFile& file, int index)
{
    return readApplicationPart(file, ParametersStem, index);
}

QList<QByteArray> readCommandList(const SettingsFile& file, CommandList list)
{
    QList<QByteArray> commands;
    for (const SettingsFile::StoredEntry& entry : readStoredCommandList(file, list)) {
        commands.append(entry.value);
    }
    return commands;
}

QList<SettingsFile::StoredEntry> readStoredCommandList(const SettingsFile& file, CommandList list)
{
    const QByteArray section = commandListSection(list);
    QList<SettingsFile::StoredEntry> commands;
    const int count = readListCount(file, section);
    for (int i = 0; i < count; ++i) {
        commands.append(readStored(file, section, listKey(CommandStem, i)));
    }
    return commands;
}

QList<StoredApplication> readStoredApplicationList(const SettingsFile& file)
{
    QList<StoredApplication> applications;
    const int count = readListCount(file, Application);
    for (int i = 0; i < count; ++i) {
        applications.append({readStored(file, Application, listKey(NameStem, i)),
                             readStored(file, Application, listKey(PathStem, i)),
                             readStored(file, Application, listKey(ParametersStem, i))});
    }
    return applications;
}

QList<ApplicationEntry> readApplicationList(const SettingsFile& file)
{
    QList<ApplicationEntry> applications;
    const int count = readListCount(file, Application);
    for (int i = 0; i < count; ++i) {
        ApplicationEntry entry;
        entry.name = readApplicationName(file, i);
        entry.path = readApplicationPath(file, i);
        entry.parameters = readApplicationParameters(file, i);
        applications.append(entry);
    }
    return applications;
}

void rewriteCommandList(SettingsFile& file, CommandList list, const QList<QByteArray>& commands)
{
    const QByteArray section = commandListSection(list);
    file.eraseSection(section);
    file.writeInteger(section, Count, int(commands.size()));
    for (int i = 0; i < commands.size(); ++i) {
        file.writeString(section, listKey(CommandStem, i), commands.at(i));
    }
}

void rewriteApplicationList(SettingsFile& file, const QList<ApplicationEntry>& applications)
{
    file.eraseSection(Application);
    file.writeInteger(Application, Count, int(applications.size()));
    for (int i = 0; i < applications.size(); ++i) {
        const ApplicationEntry& entry = applications.at(i);
        file.writeString(Application, listKey(NameStem, i), entry.name);
        file.writeString(Application, listKey(PathStem, i), entry.path);
        file.writeString(Application, listKey(ParametersStem, i), entry.parameters);
    }
}

} // namespace SettingsLists
