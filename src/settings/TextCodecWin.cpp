#include "settings/TextCodec.h"

#include <algorithm>

// Windows programs share the settings file in the ANSI code page, which Qt calls the local 8-bit one.
QString textFromBytes(const QByteArray& bytes)
{
    return QString::fromLocal8Bit(bytes);
}

QByteArray bytesFromText(const QString& text)
{
    return text.toLocal8Bit();
}

// The ANSI code pages of the system's languages have one byte per letter.
qsizetype textCut(const QByteArray& bytes, qsizetype limit)
{
    return std::min(bytes.size(), limit);
}
