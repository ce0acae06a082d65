#include "desktop/ApplicationIcon.h"

#include <QString>

QIcon applicationIcon()
{
    QIcon icon;
    for (const int size : {16, 32, 48, 256}) {
        icon.addFile(QStringLiteral(":/icons/trovenix-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}
