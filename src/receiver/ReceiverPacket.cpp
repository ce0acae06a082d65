#include "receiver/ReceiverPacket.h"

#include "receiver/UbxMessages.h"

using namespace Qt::StringLiterals;

QString hexText(const QByteArray& bytes, qsizetype limit)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    const qsizetype shown = qMin(bytes.size(), qMax<qsizetype>(limit, 0));
    QString text;
    text.reserve(shown * 3 + 2);
    for (qsizetype i = 0; i < shown; ++i) {
        if (i > 0) {
            text += QLatin1Char(' ');
        }
        const quint8 byte = quint8(bytes.at(i));
        text += QLatin1Char(Digits[byte >> 4]);
        text += QLatin1Char(Digits[byte & 0x0F]);
    }
    if (shown < bytes.size()) {
        text += u" …"_s;
    }
    return text;
}

QString logText(const ReceiverPacket& packet)
{
    switch (packet.kind) {
    case ReceiverPacket::Kind::Text:
    case ReceiverPacket::Kind::NmeaSentence:
        // Seven-bit text only: the stream takes anything else for binary.
        return QString::fromLatin1(packet.bytes);
    case ReceiverPacket::Kind::Ubx: {
        QString name = u"UBX "_s + UbxMessages::nameOrNumbers(packet.ubxClass, packet.ubxId);
        const bool acknowledgement = packet.ubxClass == UbxMessages::ClassAck && packet.payload.size() >= 2;
        if (acknowledgement) {
            name += u" (%1)"_s.arg(
                UbxMessages::nameOrNumbers(quint8(packet.payload.at(0)), quint8(packet.payload.at(1))));
        }
        return name + u": "_s + hexText(packet.bytes);
    }
    case ReceiverPacket::Kind::SirfBinary:
        if (packet.payload.isEmpty()) {
            return u"SiRF: "_s + hexText(packet.bytes);
        }
        return u"SiRF MID %1: "_s.arg(quint8(packet.payload.at(0))) + hexText(packet.bytes);
    case ReceiverPacket::Kind::Garbage:
        return hexText(packet.bytes);
    }
    return {};
}
