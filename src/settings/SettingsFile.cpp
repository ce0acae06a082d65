#include "settings/SettingsFile.h"

void SettingsFile::open(const QString& path)
{
    m_path = path;
}

QByteArray SettingsFile::readString(const QByteArray&, const QByteArray&, const QByteArray& defaultValue) const
{
    return defaultValue;
}

int SettingsFile::readInteger(const QByteArray& section, const QByteArray& key, int defaultValue) const
{
    return parseSettingsInteger(readString(section, key, QByteArray()), defaultValue);
}

bool SettingsFile::readBool(const QByteArray& section, const QByteArray& key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void SettingsFile::writeString(const QByteArray&, const QByteArray&, const QByteArray&) {}

void SettingsFile::writeInteger(const QByteArray& section, const QByteArray& key, int value)
{
    writeString(section, key, QByteArray::number(value));
}

void SettingsFile::writeBool(const QByteArray& section, const QByteArray& key, bool value)
{
    writeString(section, key, value ? QByteArrayLiteral("1") : QByteArrayLiteral("0"));
}

void SettingsFile::eraseSection(const QByteArray&) {}

void SettingsFile::release()
{
    m_path.clear();
}

int parseSettingsInteger(const QByteArray&, int defaultValue)
{
    return defaultValue;
}
