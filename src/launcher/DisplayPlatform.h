#pragma once

#include <QByteArray>
#include <QList>

namespace Launcher {

// The display system as the session describes it in the environment, before the toolkit starts.
struct DisplaySession
{
    QByteArray waylandDisplay;
    QByteArray sessionType;
    QByteArray x11Display;
    // The toolkit platform the user chose, if any.
    QByteArray chosenPlatform;

    static DisplaySession fromEnvironment();
};

// Whether the session is a Wayland one, where a compositor may tile new windows.
bool isWaylandSession(const DisplaySession& session);

// The toolkit platforms the launcher asks for, the first that starts taken: in a Wayland session
// that offers an X display too, "xcb", where a window may place itself and stay above others, then
// Wayland itself should the X display not answer; nothing where the user chose a platform, where
// the session has no X display, or where it is not a Wayland session.
QByteArray launcherPlatform(const DisplaySession& session);

// The program's arguments with the platform asked for right after the program's name, so a
// -platform the user gave on the command line still comes later and wins. Without a platform to ask
// for, the arguments as they are.
QList<QByteArray> withPlatform(const QList<QByteArray>& arguments, const QByteArray& platform);

} // namespace Launcher
