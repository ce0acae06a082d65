#include "receiver/ReceiverRecognition.h"

#include "receiver/NmeaSentence.h"
#include "receiver/ReceiverAnswer.h"

using namespace Qt::StringLiterals;

namespace {

// The makers' own sentences: u-blox "$PUBX" (u-blox ZED-F9P Interface Description R04, PUBX
// messages), MediaTek "$PMTK" (Fastrax NMEA Manual based on MediaTek chipset FTX-HW-13002-A, 2;
// GlobalTop PMTK command packet A08), SiRF "$PSRF" (Falcom JP7-T manual, 7.2.3, SiRF's NMEA input
// messages; SiRF's own "$PSRFTXT" banner in the Blumax GPS-009 recording).
ReceiverFamily familyOfSentence(const ReceiverPacket& packet)
{
    if (packet.checksum == ReceiverPacket::Checksum::Wrong) {
        return ReceiverFamily::Unknown;
    }
    const QByteArray& line = packet.bytes;
    if (line.startsWith("$PUBX")) {
        return ReceiverFamily::Ublox;
    }
    if (line.startsWith("$PMTK")) {
        return ReceiverFamily::MediaTek;
    }
    if (line.startsWith("$PSRF")) {
        return ReceiverFamily::Sirf;
    }
    // u-blox's power-up screen: "$GPTXT,01,01,02,u-blox ag - www.u-blox.com*50" (ZED-F9P Interface
    // Description R04, 4.2.15 TXT).
    const QByteArrayList fields = NmeaSentence::fields(line);
    const bool text = NmeaSentence::type(fields.first()) == "TXT" && !NmeaSentence::talker(fields.first()).isEmpty();
    if (text && fields.size() >= 5 && fields.at(4).toLower().contains("u-blox")) {
        return ReceiverFamily::Ublox;
    }
    return ReceiverFamily::Unknown;
}

} // namespace

bool ReceiverRecognition::take(const ReceiverPacket& packet)
{
    if (m_family != ReceiverFamily::Unknown) {
        return false;
    }
    switch (packet.kind) {
    case ReceiverPacket::Kind::Ubx:
        m_family = ReceiverFamily::Ublox;
        break;
    case ReceiverPacket::Kind::SirfBinary:
        m_family = ReceiverFamily::Sirf;
        break;
    case ReceiverPacket::Kind::NmeaSentence:
        m_family = familyOfSentence(packet);
        break;
    case ReceiverPacket::Kind::Text:
        if (m_atCommandSent && isFinalResult(packet)) {
            m_family = ReceiverFamily::Modem;
        }
        break;
    case ReceiverPacket::Kind::Garbage:
        break;
    }
    return m_family != ReceiverFamily::Unknown;
}

void ReceiverRecognition::commandSent(const QByteArray& command)
{
    m_atCommandSent = m_atCommandSent || isAtCommand(command);
}

QString familyName(ReceiverFamily family)
{
    switch (family) {
    case ReceiverFamily::Ublox:
        return u"u-blox"_s;
    case ReceiverFamily::MediaTek:
        return u"MediaTek"_s;
    case ReceiverFamily::Sirf:
        return u"SiRF"_s;
    case ReceiverFamily::Modem:
        return u"modem z GPS"_s;
    case ReceiverFamily::Unknown:
        break;
    }
    return u"nieznany"_s;
}

QString recognitionText(ReceiverFamily family)
{
    return u"Rozpoznany odbiornik: "_s + familyName(family);
}
