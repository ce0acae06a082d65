#include "launcher/DisplayPlatform.h"

#include <QtGlobal>

namespace Launcher {

DisplaySession DisplaySession::fromEnvironment()
{
    return {qgetenv("WAYLAND_DISPLAY"), qgetenv("XDG_SESSION_TYPE"), qgetenv("DISPLAY"), qgetenv("QT_QPA_PLATFORM")};
}

bool isWaylandSession(const DisplaySession& session)
{
    return !session.waylandDisplay.isEmpty() || session.sessionType == "wayland";
}

QByteArray launcherPlatform(const DisplaySession& session)
{
    if (!isWaylandSession(session) || session.x11Display.isEmpty() || !session.chosenPlatform.isEmpty()) {
        return {};
    }
    return QByteArrayLiteral("xcb;wayland");
}

QList<QByteArray> withPlatform(const QList<QByteArray>& arguments, const QByteArray& platform)
{
    if (platform.isEmpty() || arguments.isEmpty()) {
        return arguments;
    }
    QList<QByteArray> result = arguments;
    result.insert(1, platform);
    result.insert(1, QByteArrayLiteral("-platform"));
    return result;
}

} // namespace Launcher
