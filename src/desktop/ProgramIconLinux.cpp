#include "desktop/ProgramIcon.h"

#include <QFile>
#include <QFileInfo>
#include <QPixmap>

QIcon desktopIconForProgram(const QString& path, int size)
{
    const QFileInfo info(path);
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        return QIcon();
    }
    const QByteArray head = file.read(4);
    const bool program = head.startsWith("\x7f"
                                         "ELF")
        || head.startsWith("#!") || info.isExecutable();
    const QString name = info.baseName();
    if (!program || name.isEmpty() || !QIcon::hasThemeIcon(name)) {
        return QIcon();
    }
    QPixmap pixmap = QIcon::fromTheme(name).pixmap(size, size);
    if (pixmap.isNull()) {
        return QIcon();
    }
    if (pixmap.size() != QSize(size, size)) {
        pixmap = pixmap.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return QIcon(pixmap);
}
