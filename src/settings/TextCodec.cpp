#include "settings/TextCodec.h"

QString textFromBytes(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes);
}

QByteArray bytesFromText(const QString& text)
{
    return text.toUtf8();
}
