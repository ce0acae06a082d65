#include "settings/SettingsSchema.h"

#include "settings/SettingsFile.h"

namespace SettingsSchema {

namespace {

int numberDefault(const Setting& setting, Program program)
{
    return parseSettingsInteger(setting.defaultFor(program), 0);
}

} // namespace

bool readBool(const SettingsFile& file, const Setting& setting, Program program)
{
    return file.readBool(setting.section, setting.key, numberDefault(setting, program) != 0);
}

int readInteger(const SettingsFile& file, const Setting& setting, Program program)
{
    return readInteger(file, setting.section, setting, program);
}

int readInteger(const SettingsFile& file, const QByteArray& section, const Setting& setting, Program program)
{
    return file.readInteger(section, setting.key, numberDefault(setting, program));
}

QByteArray readString(const SettingsFile& file, const Setting& setting, Program program)
{
    return file.readString(setting.section, setting.key, setting.defaultFor(program));
}

QByteArray ProgramEntry::name() const
{
    return part(SettingsKeys::NameStem);
}

QByteArray ProgramEntry::path() const
{
    return part(SettingsKeys::PathStem);
}

QByteArray ProgramEntry::parameters() const
{
    return part(SettingsKeys::ParametersStem);
}

SettingsKeys::ApplicationEntry ProgramEntry::read() const
{
    SettingsKeys::ApplicationEntry entry;
    entry.name = name();
    entry.path = path();
    entry.parameters = parameters();
    return entry;
}

QByteArray ProgramEntry::part(const QByteArray& stem) const
{
    return m_file.readString(SettingsKeys::Application, SettingsKeys::listKey(stem, m_index), QByteArray());
}

} // namespace SettingsSchema
