#include "platform/SessionBus.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QString>

void skipMissingSessionBus()
{
    // libdbus's own order: the address given, the user's bus in the runtime folder, dbus-launch.
    if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS")) {
        return;
    }
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if ((!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus")))
        || !QStandardPaths::findExecutable(QStringLiteral("dbus-launch")).isEmpty()) {
        return;
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}
