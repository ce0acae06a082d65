#pragma once

#include <QByteArray>

#include "settings/SettingsKeys.h"

class SettingsFile;

// The file as one program reads it: each key with that program's default, read from the file at
// the moment of the call.
class SettingsView
{
public:
    SettingsView(const SettingsFile& file, SettingsKeys::Program program)
        : m_file(file)
        , m_program(program)
    {
    }

    bool read(const SettingsKeys::Setting<bool>& setting) const;
    int read(const SettingsKeys::Setting<int>& setting) const;
    QByteArray read(const SettingsKeys::Setting<QByteArray>& setting) const;
    // The text the file holds, for a number with the default written as a decimal.
    QByteArray text(const SettingsKeys::Setting<int>& setting) const;
    QByteArray text(const SettingsKeys::Setting<QByteArray>& setting) const;

private:
    const SettingsFile& m_file;
    SettingsKeys::Program m_program;
};
