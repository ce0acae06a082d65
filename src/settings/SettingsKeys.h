#pragma once

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>

class SettingsFile;

// Every section and key of the settings file once, with what each program reads when the file does
// not hold it. Reads go through a program's view (LauncherSettings, ConfiguratorSettings) to the
// file at the moment of the call, as SettingsFile's do.
namespace SettingsKeys {

inline const QByteArray FileName = QByteArrayLiteral("Trovenix.ini");

// The settings file in the folder, given with or without its trailing '/'.
QString filePathIn(const QString& folder);

inline const QByteArray Settings = QByteArrayLiteral("Settings");
inline const QByteArray SendBeforeSection = QByteArrayLiteral("SendBefore");
inline const QByteArray SendAfterSection = QByteArrayLiteral("SendAfter");
inline const QByteArray Application = QByteArrayLiteral("Application");

enum class Program {
    Launcher,
    Configurator,
};

// One key, and what each program reads when the file does not hold it: bool, int or QByteArray
// (bytes as the file holds them).
template<typename T> struct Setting
{
    QByteArray section; // empty for a key of a section named at run time
    QByteArray key;
    T launcherDefault;
    T configuratorDefault;

    const T& defaultFor(Program program) const
    {
        return program == Program::Launcher ? launcherDefault : configuratorDefault;
    }
};

// [Settings], in the order the configurator reads and writes it.
inline const Setting<bool> RS232Connect {Settings, QByteArrayLiteral("RS232Connect"), false, true};
inline const Setting<QByteArray> RS232Port {Settings, QByteArrayLiteral("RS232Port"), QByteArrayLiteral("COM1"), {}};
// The configurator keeps the rate as the text the file holds (ConfiguratorSettings::text).
inline const Setting<int> RS232BaudRate {Settings, QByteArrayLiteral("RS232BaudRate"), 9600, 9600};
inline const Setting<bool> CR {Settings, QByteArrayLiteral("CR"), false, true};
inline const Setting<bool> LF {Settings, QByteArrayLiteral("LF"), false, true};
inline const Setting<bool> SendBefore {Settings, QByteArrayLiteral("SendBefore"), false, true};
inline const Setting<bool> StartApplication {Settings, QByteArrayLiteral("StartApplication"), false, true};
inline const Setting<int> Interval {Settings, QByteArrayLiteral("Interval"), 5, 5};
inline const Setting<bool> SendAfter {Settings, QByteArrayLiteral("SendAfter"), false, true};

// The lists: "Count", then "Command[0]"… or "Name[0]", "Path[0]", "Parameters[0]"…
inline const QByteArray Count = QByteArrayLiteral("Count");
inline const QByteArray CommandStem = QByteArrayLiteral("Command[");
inline const QByteArray NameStem = QByteArrayLiteral("Name[");
inline const QByteArray PathStem = QByteArrayLiteral("Path[");
inline const QByteArray ParametersStem = QByteArrayLiteral("Parameters[");

// The program list's raw "Count" as the launcher's start-up reads it (readListCount brings it into range).
inline const Setting<int> ApplicationCount {Application, Count, 0, 0};

// The launcher's window, in the section of the current screen size (windowSectionName). The
// configurator never reads them.
inline const Setting<int> Left {{}, QByteArrayLiteral("Left"), 0, 0};
inline const Setting<int> Top {{}, QByteArrayLiteral("Top"), 0, 0};
inline const Setting<int> Width {{}, QByteArrayLiteral("Width"), 240, 240};
inline const Setting<int> Height {{}, QByteArrayLiteral("Height"), 200, 200};

// "Window 1024x768": the section of the launcher's geometry at that screen size.
QByteArray windowSectionName(const QSize& screenSize);

// A list holds at most this many entries; a stored "Count" is brought into 0..MaxListEntries.
constexpr int MaxListEntries = 255;

// "Command[3]".
QByteArray listKey(const QByteArray& stem, int index);

// The list's "Count" brought into 0..MaxListEntries.
int readListCount(const SettingsFile& file, const QByteArray& section);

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
    ApplicationEntry read() const;

private:
    QByteArray part(const QByteArray& stem) const;

    const SettingsFile& m_file;
    int m_index;
};

QList<QByteArray> readCommandList(const SettingsFile& file, const QByteArray& section);
QList<ApplicationEntry> readApplicationList(const SettingsFile& file);

// Erase the section, write "Count" (also 0), then the entries in index order.
void rewriteCommandList(SettingsFile& file, const QByteArray& section, const QList<QByteArray>& commands);
void rewriteApplicationList(SettingsFile& file, const QList<ApplicationEntry>& applications);

// Writes are the same for both programs.
void write(SettingsFile& file, const Setting<bool>& setting, bool value);
void write(SettingsFile& file, const Setting<int>& setting, int value);
void write(SettingsFile& file, const Setting<QByteArray>& setting, const QByteArray& value);
// The text as it is, also for a number kept as text.
void writeText(SettingsFile& file, const Setting<int>& setting, const QByteArray& text);
void writeText(SettingsFile& file, const Setting<QByteArray>& setting, const QByteArray& text);
// For a key of a section named at run time.
void write(SettingsFile& file, const QByteArray& section, const Setting<int>& setting, int value);

} // namespace SettingsKeys

// The file as one program reads it: each key with that program's default.
class SettingsView
{
public:
    bool read(const SettingsKeys::Setting<bool>& setting) const;
    int read(const SettingsKeys::Setting<int>& setting) const;
    QByteArray read(const SettingsKeys::Setting<QByteArray>& setting) const;
    // For a key of a section named at run time.
    int read(const QByteArray& section, const SettingsKeys::Setting<int>& setting) const;
    // The text the file holds, for a number with the default written as a decimal.
    QByteArray text(const SettingsKeys::Setting<int>& setting) const;
    QByteArray text(const SettingsKeys::Setting<QByteArray>& setting) const;

protected:
    SettingsView(const SettingsFile& file, SettingsKeys::Program program)
        : m_file(file)
        , m_program(program)
    {
    }

private:
    const SettingsFile& m_file;
    SettingsKeys::Program m_program;
};

class LauncherSettings : public SettingsView
{
public:
    explicit LauncherSettings(const SettingsFile& file)
        : SettingsView(file, SettingsKeys::Program::Launcher)
    {
    }
};

class ConfiguratorSettings : public SettingsView
{
public:
    explicit ConfiguratorSettings(const SettingsFile& file)
        : SettingsView(file, SettingsKeys::Program::Configurator)
    {
    }
};
