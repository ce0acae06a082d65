#include "settings/SettingsKeys.h"

namespace SettingsKeys {

QString filePathIn(const QString& folder)
{
    const bool needsSeparator = !folder.isEmpty() && !folder.endsWith(u'/');
    return folder + (needsSeparator ? QStringLiteral("/") : QString()) + QString::fromLatin1(FileName);
}

QByteArray windowSectionName(const QSize& screenSize)
{
    return QByteArrayLiteral("Window ") + QByteArray::number(screenSize.width()) + 'x'
        + QByteArray::number(screenSize.height());
}

} // namespace SettingsKeys
