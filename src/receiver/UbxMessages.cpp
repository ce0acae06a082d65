#include "receiver/UbxMessages.h"

#include <iterator>

using namespace Qt::StringLiterals;

namespace UbxMessages {

namespace {

struct Message
{
    quint8 messageClass;
    quint8 messageId;
    const char16_t* name;
};

// Each class and id as the maker's protocol document gives it:
//   [F9]   u-blox ZED-F9P Interface Description UBX-18010854 R04 (protocol 27), section named.
//   [FV25] FV-25 GPS receiver user manual (a u-blox ANTARIS receiver), UBX protocol chapter, page named.
constexpr Message Messages[] = {
    {0x01, 0x03, u"NAV-STATUS"}, // [F9] 5.14.16; [FV25] p. 117
    {0x01, 0x04, u"NAV-DOP"}, // [F9] 5.14.2
    {0x01, 0x06, u"NAV-SOL"}, // [FV25] p. 118
    {0x01, 0x07, u"NAV-PVT"}, // [F9] 5.14.11
    {0x01, 0x20, u"NAV-TIMEGPS"}, // [FV25] p. 121
    {0x01, 0x21, u"NAV-TIMEUTC"}, // [FV25] p. 122
    {0x01, 0x22, u"NAV-CLOCK"}, // [F9] 5.14.1
    {0x01, 0x32, u"NAV-SBAS"}, // [FV25] p. 126
    {0x05, 0x00, u"ACK-NAK"}, // [F9] 5.8.2
    {0x05, 0x01, u"ACK-ACK"}, // [F9] 5.8.1
    {0x06, 0x04, u"CFG-RST"}, // [F9] 5.9.21
    {0x06, 0x71, u"CFG-TMODE3"}, // [F9] 5.9.22
    {0x0D, 0x02, u"TIM-TM"}, // [FV25] p. 136
    {0x13, 0x60, u"MGA-ACK"}, // [F9] 5.12.1
};

} // namespace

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
    for (const Message& message : Messages) {
        if (message.messageClass == messageClass && message.messageId == messageId) {
            return QString::fromUtf16(message.name);
        }
    }
    return {};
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
