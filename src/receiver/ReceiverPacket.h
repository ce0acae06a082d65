#pragma once

#include <QByteArray>
#include <QString>

#include "receiver/SentenceChecksum.h"

// One thing the receiver sent, as the stream took it apart.
struct ReceiverPacket
{
    enum class Kind {
        // A line of text that is not a sentence, or a piece of a line too long to be one.
        Text,
        // A line beginning with "$".
        NmeaSentence,
        // A UBX frame whose checksum is right.
        Ubx,
        // A SiRF binary frame whose length, checksum and end are right.
        SirfBinary,
        // Bytes that belong to nothing above.
        Garbage,
    };
    // A sentence's checksum, judged as the editors judge a command's.
    using Checksum = SentenceChecksum::State;

    Kind kind = Kind::Garbage;
    // Text and sentences: the line without its line ending. Binary frames and garbage: the bytes as
    // they came, the whole frame with its sync bytes and checksum.
    QByteArray bytes;
    Checksum checksum = Checksum::NotASentence;
    // UBX: the message's class and id.
    quint8 ubxClass = 0;
    quint8 ubxId = 0;
    // UBX and SiRF binary: the payload (for SiRF its first byte is the message id).
    QByteArray payload;

    bool isBinary() const { return kind == Kind::Ubx || kind == Kind::SirfBinary || kind == Kind::Garbage; }
    // A sentence or a binary message: what the receiver's output rate counts.
    bool isMessage() const { return kind == Kind::NmeaSentence || kind == Kind::Ubx || kind == Kind::SirfBinary; }

    friend bool operator==(const ReceiverPacket& a, const ReceiverPacket& b)
    {
        return a.kind == b.kind && a.bytes == b.bytes && a.checksum == b.checksum && a.ubxClass == b.ubxClass
            && a.ubxId == b.ubxId && a.payload == b.payload;
    }
    friend bool operator!=(const ReceiverPacket& a, const ReceiverPacket& b) { return !(a == b); }
};

// The bytes as pairs of capital hexadecimal digits with a space between: "B5 62 05 01". Past
// `limit` bytes the rest is left out and " …" stands for it.
QString hexText(const QByteArray& bytes, qsizetype limit = 64);

// What the log shows for the packet: a line as text; a binary frame named and in hexadecimal
// ("UBX ACK-ACK (CFG-RST): B5 62 05 01 …", "SiRF MID 41: A0 A2 …"); garbage in hexadecimal.
QString logText(const ReceiverPacket& packet);
