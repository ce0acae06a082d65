#include "settings/SettingsKeys.h"

#include "settings/SettingsFile.h"
#include "settings/SettingsSchema.h"

namespace SettingsKeys {

QByteArray windowSectionName(const QSize& screenSize)
{
    return QByteArrayLiteral("Window ") + QByteArray::number(screenSize.width()) + 'x'
        + QByteArray::number(screenSize.height());
}

QByteArray listKey(const QByteArray& stem, int index)
{
    return stem + QByteArray::number(index) + ']';
}

int readListCount(const SettingsFile& file, const QByteArray& section)
{
    return qBound(0, file.readInteger(section, Count, 0), MaxListEntries);
}

QList<QByteArray> readCommandList(const SettingsFile& file, const QByteArray& section)
{
    QList<QByteArray> commands;
    const int count = readListCount(file, section);
    for (int i = 0; i < count; ++i) {
        commands.append(file.readString(section, listKey(CommandStem, i), QByteArray()));
    }
    return commands;
}

QList<ApplicationEntry> readApplicationList(const SettingsFile& file)
{
    QList<ApplicationEntry> applications;
    const int count = readListCount(file, Application);
    for (int i = 0; i < count; ++i) {
        applications.append(SettingsSchema::ProgramEntry(file, i).read());
    }
    return applications;
}

void rewriteCommandList(SettingsFile& file, const QByteArray& section, const QList<QByteArray>& commands)
{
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

} // namespace SettingsKeys
