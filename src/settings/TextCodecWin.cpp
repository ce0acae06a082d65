#include "settings/TextCodec.h"

// Windows programs share the settings file in the ANSI code page, which Qt calls the local 8-bit one.
QString textFromBytes(const QByteArray& bytes)
{
    return QString::fromLocal8Bit(bytes);
}

QByteArray bytesFromText(const QString& text)
{
    return text.toLocal8Bit();
}
