#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

#include "core/CommandList.h"

// Every section and key of the settings file once, with what each program reads when the file does
// not hold it. Reads go through a program's SettingsView to the file at the moment of the call, as
// SettingsFile's do; the lists' keys are SettingsLists'.
namespace SettingsKeys {

inline const QByteArray FileName = QByteArrayLiteral("Trovenix.ini");

// The settings file in the folder, given with or without its trailing '/'.
QString filePathIn(const QString& folder);

inline const QByteArray Settings = QByteArrayLiteral("Settings");
inline const QByteArray Application = QByteArrayLiteral("Application");

enum class Program {
    Launcher,
    Configurator,
};

// One key, and what each program reads when the file does not hold it: bool, int or QByteArray
// (bytes as the file holds them).
template<typename T> struct Setting
{
    using Value = T;

    QByteArray section; // empty for a key of a section named at run time
    QByteArray key;
    T launcherDefault;
    T configuratorDefault;

    const T& defaultFor(Program program) const
    {
        return program == Program::Launcher ? launcherDefault : configuratorDefault;
    }

    // The same key in a section named at run time.
    Setting in(const QByteArray& runtimeSection) const
    {
        Setting copy = *this;
        copy.section = runtimeSection;
        return copy;
    }
};

// [Settings], in the order the configurator reads and writes it.
inline const Setting<bool> RS232Connect {Settings, QByteArrayLiteral("RS232Connect"), false, true};
inline const Setting<QByteArray> RS232Port {Settings, QByteArrayLiteral("RS232Port"), QByteArrayLiteral("COM1"), {}};
// The configurator keeps the rate as the text the file holds (SettingsView::text).
inline const Setting<int> RS232BaudRate {Settings, QByteArrayLiteral("RS232BaudRate"), 9600, 9600};
inline const Setting<bool> CR {Settings, QByteArrayLiteral("CR"), false, true};
inline const Setting<bool> LF {Settings, QByteArrayLiteral("LF"), false, true};
inline const Setting<bool> SendBefore {Settings, commandListSection(CommandList::Before), false, true};
inline const Setting<bool> StartApplication {Settings, QByteArrayLiteral("StartApplication"), false, true};
inline const Setting<int> Interval {Settings, QByteArrayLiteral("Interval"), 5, 5};
inline const Setting<bool> SendAfter {Settings, commandListSection(CommandList::After), false, true};

// Whether the list is sent: SendBefore or SendAfter.
inline const Setting<bool>& listSwitch(CommandList list)
{
    return list == CommandList::After ? SendAfter : SendBefore;
}

// The launcher's window, in the section of the current screen size (windowSectionName), read and
// written as Left.in(section). The configurator never reads them.
inline const Setting<int> Left {{}, QByteArrayLiteral("Left"), 0, 0};
inline const Setting<int> Top {{}, QByteArrayLiteral("Top"), 0, 0};
inline const Setting<int> Width {{}, QByteArrayLiteral("Width"), 240, 240};
inline const Setting<int> Height {{}, QByteArrayLiteral("Height"), 200, 200};

// "Window 1024x768": the section of the launcher's geometry at that screen size.
QByteArray windowSectionName(const QSize& screenSize);

} // namespace SettingsKeys
