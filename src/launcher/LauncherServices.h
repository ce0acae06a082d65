#pragma once

#include <functional>

#include <QSize>
#include <QString>

#include "ProductNames.h"

class Prompts;
class ProcessTable;
class ProgramIcon;
class ReceiverPort;
class ShellOpen;
class Sleeper;
class TrayIcon;
class WindowFrame;

namespace Launcher {

// The caption of every message and the tray's hint.
inline const QString Title = QString::fromLatin1(Product::LauncherName);

// What the launcher's window asks of the system. main.cpp passes the real ones; tests pass fakes.
struct Services
{
    Prompts& prompts;
    ProcessTable& processes;
    ShellOpen& shell;
    // Pauses that keep the windows and the tray painted.
    Sleeper& sleeper;
    // Pauses that run nothing at all, for when no event may be handled any more.
    Sleeper& blockingSleeper;
    TrayIcon& tray;
    ReceiverPort& port;
    ProgramIcon& icons;
    // The frame the window manager puts around the window.
    WindowFrame& frame;
    // The screen size in pixels now, which names the geometry section.
    std::function<QSize()> screenSize;
};

} // namespace Launcher
