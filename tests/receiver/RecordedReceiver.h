#pragma once

#include <algorithm>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include "receiver/ReceiverPacket.h"
#include "receiver/ReceiverStream.h"

// What a real receiver sent, from the recordings in receiver/data: the file without the recorder's
// lines, which begin with "#". A binary recording has them at the top only; a text recording may
// have more of them further on.
inline QByteArray recordedOutput(const QString& fileName)
{
    QFile file(QString::fromUtf8(TROVENIX_RECEIVER_DATA) + u'/' + fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray whole = file.readAll();
    qsizetype start = 0;
    while (start < whole.size() && whole.at(start) == '#') {
        const qsizetype end = whole.indexOf('\n', start);
        start = end < 0 ? whole.size() : end + 1;
    }
    const QByteArray output = whole.mid(start);
    const bool text = std::all_of(output.begin(), output.end(), [](char c) {
        return (c >= 0x20 && c <= 0x7E) || c == '\r' || c == '\n' || c == '\t';
    });
    if (!text) {
        return output;
    }
    QByteArray lines;
    for (const QByteArray& line : output.split('\n')) {
        if (!line.startsWith('#')) {
            lines += line + '\n';
        }
    }
    lines.chop(1);
    return lines;
}

// Everything the stream makes of the bytes, what it holds at the end included.
inline QList<ReceiverPacket> packetsOf(const QByteArray& bytes)
{
    ReceiverStream stream;
    QList<ReceiverPacket> packets = stream.feed(bytes);
    packets += stream.flush();
    return packets;
}

inline const QStringList& recordedFiles()
{
    static const QStringList files = {
        QStringLiteral("ublox-lea-4h.log"),
        QStringLiteral("ublox-neo-m8t-s.log"),
        QStringLiteral("mtk-3329.log"),
        QStringLiteral("blumax-gps009.log"),
        QStringLiteral("bu303-moving.log"),
    };
    return files;
}
