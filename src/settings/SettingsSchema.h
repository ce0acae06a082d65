#pragma once

#include <array>

#include <QByteArray>

#include "settings/SettingsKeys.h"

class SettingsFile;

// Every single-valued key of the settings file once, with what each program reads when the file
// does not hold it. Reads go to the file at the moment of the call, as SettingsFile's do.
namespace SettingsSchema {

enum class Program {
    Launcher,
    Configurator,
};
constexpr Program Launcher = Program::Launcher;
constexpr Program Configurator = Program::Configurator;

struct Setting
{
    QByteArray section; // empty for a key of a section named at run time
    QByteArray key;
    // As the file would hold them: "0"/"1", a number, a text. Empty where the program never reads it.
    QByteArray launcherDefault;
    QByteArray configuratorDefault;

    const QByteArray& defaultFor(Program program) const
    {
        return program == Launcher ? launcherDefault : configuratorDefault;
    }
};

namespace Detail {
inline QByteArray text(int value)
{
    return QByteArray::number(value);
}
inline const QByteArray& text(const QByteArray& value)
{
    return value;
}
} // namespace Detail

inline const Setting RS232Connect {SettingsKeys::Settings,
                                   SettingsKeys::RS232Connect,
                                   Detail::text(SettingsKeys::LauncherDefaults::RS232Connect),
                                   Detail::text(SettingsKeys::ConfiguratorDefaults::RS232Connect)};
inline const Setting RS232Port {SettingsKeys::Settings,
                                SettingsKeys::RS232Port,
                                Detail::text(SettingsKeys::LauncherDefaults::RS232Port),
                                Detail::text(SettingsKeys::ConfiguratorDefaults::RS232Port)};
inline const Setting RS232BaudRate {SettingsKeys::Settings,
                                    SettingsKeys::RS232BaudRate,
                                    Detail::text(SettingsKeys::LauncherDefaults::RS232BaudRate),
                                    Detail::text(SettingsKeys::ConfiguratorDefaults::RS232BaudRate)};
inline const Setting CR {SettingsKeys::Settings,
                         SettingsKeys::CR,
                         Detail::text(SettingsKeys::LauncherDefaults::CR),
                         Detail::text(SettingsKeys::ConfiguratorDefaults::CR)};
inline const Setting LF {SettingsKeys::Settings,
                         SettingsKeys::LF,
                         Detail::text(SettingsKeys::LauncherDefaults::LF),
                         Detail::text(SettingsKeys::ConfiguratorDefaults::LF)};
inline const Setting SendBefore {SettingsKeys::Settings,
                                 SettingsKeys::SendBefore,
                                 Detail::text(SettingsKeys::LauncherDefaults::SendBefore),
                                 Detail::text(SettingsKeys::ConfiguratorDefaults::SendBefore)};
inline const Setting StartApplication {SettingsKeys::Settings,
                                       SettingsKeys::StartApplication,
                                       Detail::text(SettingsKeys::LauncherDefaults::StartApplication),
                                       Detail::text(SettingsKeys::ConfiguratorDefaults::StartApplication)};
inline const Setting Interval {SettingsKeys::Settings,
                               SettingsKeys::Interval,
                               Detail::text(SettingsKeys::LauncherDefaults::Interval),
                               Detail::text(SettingsKeys::ConfiguratorDefaults::Interval)};
inline const Setting SendAfter {SettingsKeys::Settings,
                                SettingsKeys::SendAfter,
                                Detail::text(SettingsKeys::LauncherDefaults::SendAfter),
                                Detail::text(SettingsKeys::ConfiguratorDefaults::SendAfter)};

// The list's raw "Count" as the launcher's start-up reads it (readListCount brings it into range).
inline const Setting ApplicationCount {SettingsKeys::Application,
                                       SettingsKeys::Count,
                                       Detail::text(SettingsKeys::LauncherDefaults::Count),
                                       Detail::text(SettingsKeys::ConfiguratorDefaults::Count)};

// The launcher's geometry, in the section of the current screen size.
inline const Setting Left {{}, SettingsKeys::Left, Detail::text(SettingsKeys::LauncherDefaults::Left), {}};
inline const Setting Top {{}, SettingsKeys::Top, Detail::text(SettingsKeys::LauncherDefaults::Top), {}};
inline const Setting Width {{}, SettingsKeys::Width, Detail::text(SettingsKeys::LauncherDefaults::Width), {}};
inline const Setting Height {{}, SettingsKeys::Height, Detail::text(SettingsKeys::LauncherDefaults::Height), {}};

// The [Settings] section in the order the configurator reads and writes it.
inline const std::array<const Setting*, 9> SettingsSection
    = {&RS232Connect, &RS232Port, &RS232BaudRate, &CR, &LF, &SendBefore, &StartApplication, &Interval, &SendAfter};

bool readBool(const SettingsFile& file, const Setting& setting, Program program);
int readInteger(const SettingsFile& file, const Setting& setting, Program program);
QByteArray readString(const SettingsFile& file, const Setting& setting, Program program);
// For a key of a section named at run time.
int readInteger(const SettingsFile& file, const QByteArray& section, const Setting& setting, Program program);

// One entry of the program list; each part is read from the file when it is asked for.
class ProgramEntry
{
public:
    ProgramEntry(const SettingsFile& file, int index)
        : m_file(file)
        , m_index(index)
    {
    }

    QByteArray name() const;
    QByteArray path() const;
    QByteArray parameters() const;
    // Name, path and parameters, read in that order.
    SettingsKeys::ApplicationEntry read() const;

private:
    QByteArray part(const QByteArray& stem) const;

    const SettingsFile& m_file;
    int m_index;
};

} // namespace SettingsSchema
