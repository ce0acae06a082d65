#include "settings/SettingsView.h"

#include "settings/SettingsFile.h"

using SettingsKeys::Setting;

bool SettingsView::read(const Setting<bool>& setting) const
{
    return m_file.readBool(setting.section, setting.key, setting.defaultFor(m_program));
}

int SettingsView::read(const Setting<int>& setting) const
{
    return m_file.readInteger(setting.section, setting.key, setting.defaultFor(m_program));
}

QByteArray SettingsView::read(const Setting<QByteArray>& setting) const
{
    return m_file.readString(setting.section, setting.key, setting.defaultFor(m_program));
}

QByteArray SettingsView::text(const Setting<int>& setting) const
{
    return m_file.readString(setting.section, setting.key, QByteArray::number(setting.defaultFor(m_program)));
}

QByteArray SettingsView::text(const Setting<QByteArray>& setting) const
{
    return read(setting);
}
