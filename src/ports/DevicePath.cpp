#include "ports/DevicePath.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

QString devicePath(const QString& name)
{
    return name.startsWith(u'/') ? name : u"/dev/"_s + name;
}

QString resolvedDevicePath(const QString& name)
{
    const QString path = devicePath(name);
    const QString resolved = QFileInfo(path).canonicalFilePath();
    return resolved.isEmpty() ? path : resolved;
}
