#include "desktop/ApplicationIcon.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QStandardPaths>
#include <QString>

namespace {

QIcon buildApplicationIcon()
{
    QIcon icon;
    for (const int size : {16, 32, 48}) {
        // Named as PNG, so the reader neither guesses nor loads the other formats' plugins first.
        QImageReader reader(QStringLiteral(":/icons/trovenix-%1.png").arg(size), "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (!image.isNull()) {
            icon.addPixmap(QPixmap::fromImage(image));
        }
    }
    return icon;
}

} // namespace

QIcon applicationIcon()
{
    static const QIcon icon = buildApplicationIcon();
    return icon;
}

void skipMissingSessionBus()
{
#ifdef Q_OS_LINUX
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
#endif
}
