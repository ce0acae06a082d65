#include "settings/SettingsKeys.h"

#include "settings/SettingsFile.h"

namespace SettingsKeys {

QString filePathIn(const QString& folder)
{
    const bool needsSeparator = !folder.isEmpty() && !folder.endsWith(u'/');
    return folder + (needsSeparator ? QStringLiteral("/") : QString()) + QString::fromLatin1(FileName);
}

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

QByteArray ProgramEntry::name() const
{
    return part(NameStem);
}

QByteArray ProgramEntry::path() const
{
    return part(PathStem);
}

QByteArray ProgramEntry::parameters() const
{
    return part(ParametersStem);
}

ApplicationEntry ProgramEntry::read() const
{
    ApplicationEntry entry;
    entry.name = name();
    entry.path = path();
    entry.parameters = parameters();
    return entry;
}

QByteArray ProgramEntry::part(const QByteArray& stem) const
{
    return m_file.readString(Application, listKey(stem, m_index), QByteArray());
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
        applications.append(ProgramEntry(file, i).read());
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

void write(SettingsFile& file, const Setting<bool>& setting, bool value)
{
    file.writeBool(setting.section, setting.key, value);
}

void write(SettingsFile& file, const Setting<int>& setting, int value)
{
    write(file, setting.section, setting, value);
}

void write(SettingsFile& file, const Setting<QByteArray>& setting, const QByteArray& value)
{
    file.writeString(setting.section, setting.key, value);
}

void writeText(SettingsFile& file, const Setting<int>& setting, const QByteArray& text)
{
    file.writeString(setting.section, setting.key, text);
}

void writeText(SettingsFile& file, const Setting<QByteArray>& setting, const QByteArray& text)
{
    write(file, setting, text);
}

void write(SettingsFile& file, const QByteArray& section, const Setting<int>& setting, int value)
{
    file.writeInteger(section, setting.key, value);
}

} // namespace SettingsKeys

using SettingsKeys::Setting;

bool SettingsView::read(const Setting<bool>& setting) const
{
    return m_file.readBool(setting.section, setting.key, setting.defaultFor(m_program));
}

int SettingsView::read(const Setting<int>& setting) const
{
    return read(setting.section, setting);
}

QByteArray SettingsView::read(const Setting<QByteArray>& setting) const
{
    return m_file.readString(setting.section, setting.key, setting.defaultFor(m_program));
}

int SettingsView::read(const QByteArray& section, const Setting<int>& setting) const
{
    return m_file.readInteger(section, setting.key, setting.defaultFor(m_program));
}

QByteArray SettingsView::text(const Setting<int>& setting) const
{
    return m_file.readString(setting.section, setting.key, QByteArray::number(setting.defaultFor(m_program)));
}

QByteArray SettingsView::text(const Setting<QByteArray>& setting) const
{
    return read(setting);
}
