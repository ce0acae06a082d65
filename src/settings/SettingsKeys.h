#pragma once

#include <QByteArray>
#include <QList>
#include <QSize>

class SettingsFile;

// Every section and key of the settings file, with each program's defaults.
namespace SettingsKeys {

inline const QByteArray FileName = QByteArrayLiteral("Trovenix.ini");

inline const QByteArray Settings = QByteArrayLiteral("Settings");
inline const QByteArray SendBeforeSection = QByteArrayLiteral("SendBefore");
inline const QByteArray SendAfterSection = QByteArrayLiteral("SendAfter");
inline const QByteArray Application = QByteArrayLiteral("Application");

inline const QByteArray RS232Connect = QByteArrayLiteral("RS232Connect");
inline const QByteArray RS232Port = QByteArrayLiteral("RS232Port");
inline const QByteArray RS232BaudRate = QByteArrayLiteral("RS232BaudRate");
inline const QByteArray CR = QByteArrayLiteral("CR");
inline const QByteArray LF = QByteArrayLiteral("LF");
inline const QByteArray SendBefore = QByteArrayLiteral("SendBefore");
inline const QByteArray StartApplication = QByteArrayLiteral("StartApplication");
inline const QByteArray Interval = QByteArrayLiteral("Interval");
inline const QByteArray SendAfter = QByteArrayLiteral("SendAfter");

inline const QByteArray Count = QByteArrayLiteral("Count");
inline const QByteArray CommandStem = QByteArrayLiteral("Command[");
inline const QByteArray NameStem = QByteArrayLiteral("Name[");
inline const QByteArray PathStem = QByteArrayLiteral("Path[");
inline const QByteArray ParametersStem = QByteArrayLiteral("Parameters[");

inline const QByteArray Left = QByteArrayLiteral("Left");
inline const QByteArray Top = QByteArrayLiteral("Top");
inline const QByteArray Width = QByteArrayLiteral("Width");
inline const QByteArray Height = QByteArrayLiteral("Height");

// A list holds at most this many entries; a stored "Count" is brought into 0..MaxListEntries.
constexpr int MaxListEntries = 255;

// What the launcher passes when it reads.
namespace LauncherDefaults {
constexpr bool RS232Connect = false;
inline const QByteArray RS232Port = QByteArrayLiteral("COM1");
constexpr int RS232BaudRate = 9600;
constexpr bool CR = false;
constexpr bool LF = false;
constexpr bool SendBefore = false;
constexpr bool StartApplication = false;
constexpr int Interval = 5;
constexpr bool SendAfter = false;
constexpr int Count = 0;
constexpr int Left = 0;
constexpr int Top = 0;
constexpr int Width = 240;
constexpr int Height = 200;
} // namespace LauncherDefaults

// What the configurator passes when it reads.
namespace ConfiguratorDefaults {
constexpr bool RS232Connect = true;
inline const QByteArray RS232Port = QByteArray();
inline const QByteArray RS232BaudRate = QByteArrayLiteral("9600");
constexpr bool CR = true;
constexpr bool LF = true;
constexpr bool SendBefore = true;
constexpr bool StartApplication = true;
constexpr int Interval = 5;
constexpr bool SendAfter = true;
constexpr int Count = 0;
} // namespace ConfiguratorDefaults

// "Window 1024x768": the section of the launcher's geometry at that screen size.
QByteArray windowSectionName(const QSize& screenSize);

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

QList<QByteArray> readCommandList(const SettingsFile& file, const QByteArray& section);
QList<ApplicationEntry> readApplicationList(const SettingsFile& file);

// Erase the section, write "Count" (also 0), then the entries in index order.
void rewriteCommandList(SettingsFile& file, const QByteArray& section, const QList<QByteArray>& commands);
void rewriteApplicationList(SettingsFile& file, const QList<ApplicationEntry>& applications);

} // namespace SettingsKeys
