#include "receiver/UbxMessages.h"

#include <iterator>

using namespace Qt::StringLiterals;

namespace {

struct Message
{
    quint8 messageClass;
    quint8 messageId;
    const char* name;
};

// Each class and id as the maker's protocol document gives it:
//   [F9]   u-blox ZED-F9P Interface Description UBX-18010854 R04 (protocol 27), section named.
//   [FV25] FV-25 GPS receiver user manual (a u-blox ANTARIS receiver), UBX protocol chapter, page named.
constexpr Message Messages[] = {
    {0x01, 0x03, "NAV-STATUS"}, // [F9] 5.14.16; [FV25] p. 117
    {0x01, 0x04, "NAV-DOP"}, // [F9] 5.14.2
    {0x01, 0x06, "NAV-SOL"}, // [FV25] p. 118
    {0x01, 0x07, "NAV-PVT"}, // [F9] 5.14.11
    {0x01, 0x20, "NAV-TIMEGPS"}, // [FV25] p. 121
    {0x01, 0x21, "NAV-TIMEUTC"}, // [FV25] p. 122
    {0x01, 0x22, "NAV-CLOCK"}, // [F9] 5.14.1
    {0x01, 0x32, "NAV-SBAS"}, // [FV25] p. 126
    {0x01, 0x35, "NAV-SAT"}, // [F9] 5.14.14
    {0x02, 0x20, "RXM-SVSI"}, // [FV25] p. 130
    {0x02, 0x41, "RXM-PMREQ"}, // [F9] 5.15.2
    {0x04, 0x00, "INF-ERROR"}, // [F9] UBX messages overview
    {0x04, 0x01, "INF-WARNING"}, // [F9] UBX messages overview
    {0x04, 0x02, "INF-NOTICE"}, // [F9] UBX messages overview
    {0x04, 0x03, "INF-TEST"}, // [F9] UBX messages overview
    {0x04, 0x04, "INF-DEBUG"}, // [F9] UBX messages overview
    {0x05, 0x00, "ACK-NAK"}, // [F9] 5.8.2
    {0x05, 0x01, "ACK-ACK"}, // [F9] 5.8.1
    {0x06, 0x00, "CFG-PRT"}, // [F9] 5.9.17
    {0x06, 0x01, "CFG-MSG"}, // [F9] 5.9.12
    {0x06, 0x04, "CFG-RST"}, // [F9] 5.9.21
    {0x06, 0x06, "CFG-DAT"}, // [F9] 5.9.3
    {0x06, 0x08, "CFG-RATE"}, // [F9] 5.9.19
    {0x06, 0x09, "CFG-CFG"}, // [F9] 5.9.2; [FV25] p. 84
    {0x06, 0x24, "CFG-NAV5"}, // [F9] 5.9.13
    {0x06, 0x34, "CFG-RINV"}, // [F9] 5.9.20
    {0x06, 0x57, "CFG-PWR"}, // [F9] 5.9.18
    {0x06, 0x71, "CFG-TMODE3"}, // [F9] 5.9.22
    {0x06, 0x8A, "CFG-VALSET"}, // [F9] UBX messages overview
    {0x06, 0x8B, "CFG-VALGET"}, // [F9] UBX messages overview
    {0x06, 0x8C, "CFG-VALDEL"}, // [F9] 5.9.25
    {0x0A, 0x04, "MON-VER"}, // [F9] 5.13.13
    {0x0D, 0x02, "TIM-TM"}, // [FV25] p. 136
    {0x13, 0x60, "MGA-ACK"}, // [F9] 5.12.1
};

constexpr QByteArrayView Prefix = "UBX-";

const Message* find(quint8 messageClass, quint8 messageId)
{
    for (const Message& message : Messages) {
        if (message.messageClass == messageClass && message.messageId == messageId) {
            return &message;
        }
    }
    return nullptr;
}

} // namespace

namespace UbxMessages {

QByteArray checksum(const QByteArray& classToPayload)
{
    quint8 a = 0;
    quint8 b = 0;
    for (const char c : classToPayload) {
        a = quint8(a + quint8(c));
        b = quint8(b + a);
    }
    QByteArray sum(2, '\0');
    sum[0] = char(a);
    sum[1] = char(b);
    return sum;
}

QString name(quint8 messageClass, quint8 messageId)
{
    const Message* message = find(messageClass, messageId);
    return message ? QString::fromLatin1(message->name) : QString();
}

QString nameOrNumbers(quint8 messageClass, quint8 messageId)
{
    const QString known = name(messageClass, messageId);
    if (!known.isEmpty()) {
        return known;
    }
    return u"%1 %2"_s.arg(messageClass, 2, 16, QLatin1Char('0')).arg(messageId, 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace UbxMessages

std::optional<UbxMessageId> ubxMessageId(QByteArrayView name)
{
    if (name.size() > Prefix.size() && qstrnicmp(name.data(), Prefix.size(), Prefix.data(), Prefix.size()) == 0) {
        name = name.sliced(Prefix.size());
    }
    for (const Message& known : Messages) {
        const QByteArrayView knownName(known.name);
        if (qstrnicmp(name.data(), name.size(), knownName.data(), knownName.size()) == 0) {
            return UbxMessageId {known.messageClass, known.messageId};
        }
    }
    return std::nullopt;
}

QByteArray ubxMessageName(UbxMessageId message)
{
    const Message* known = find(message.messageClass, message.id);
    return known ? QByteArray(known->name) : QByteArray();
}
