#pragma once

#include <QByteArray>
#include <QString>

// The one pair of functions through which text passes between the settings file's bytes and the
// user. Windows: the ANSI code page. Elsewhere: UTF-8, with bytes that are not valid UTF-8 read as
// windows-1250, the code page of files written on a Polish Windows PC.
QString textFromBytes(const QByteArray& bytes);
QByteArray bytesFromText(const QString& text);

// How many of the bytes to keep so that at most limit remain, no character is split and what is
// kept is read in the same encoding as the whole.
qsizetype textCut(const QByteArray& bytes, qsizetype limit);
