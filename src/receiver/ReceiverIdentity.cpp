#include "receiver/ReceiverIdentity.h"

#include <QStringList>

#include "receiver/CommandForm.h"
#include "receiver/NmeaSentence.h"
#include "receiver/ReceiverAnswer.h"
#include "receiver/UbxMessages.h"

using namespace Qt::StringLiterals;

namespace {

// UBX-MON-VER (0x0A 0x04), u-blox ZED-F9P Interface Description UBX-18010854 R04, 5.13.13: swVersion
// CH[30] at 0, hwVersion CH[10] at 30, then extension CH[30] repeated; each zero-terminated.
constexpr quint8 ClassMon = 0x0A;
constexpr quint8 IdMonVer = 0x04;
constexpr int SwVersionSize = 30;
constexpr int HwVersionSize = 10;
constexpr int ExtensionSize = 30;

QString zeroTerminated(const QByteArray& field)
{
    const qsizetype end = field.indexOf('\0');
    return QString::fromLatin1(end < 0 ? field : field.left(end)).trimmed();
}

// A value after its key: "PROTVER=27.10" as the extensions give it (ZED-F9P Interface Description
// R04, 2.1 and 2.2), "PROTVER 15.00" as earlier u-blox 8 firmware gave it (the NaviLock NL-8002U
// recording, firmware 2.01).
std::optional<QString> valueOf(const QString& extension, const QString& key)
{
    if (extension.startsWith(key + u'=') || extension.startsWith(key + u' ')) {
        return extension.mid(key.size() + 1).trimmed();
    }
    return std::nullopt;
}

} // namespace

QString ReceiverIdentity::text() const
{
    QStringList parts;
    QString name = familyName(family);
    if (!model.isEmpty()) {
        name += u' ' + model;
    } else if (!hardware.isEmpty()) {
        name += u" (sprzęt %1)"_s.arg(hardware);
    }
    parts.append(name);
    if (!firmware.isEmpty()) {
        // MediaTek's release string says what it is by itself ("AXN_2.31_…").
        parts.append(family == ReceiverFamily::Ublox ? u"oprogramowanie "_s + firmware : firmware);
    }
    if (!protocol.isEmpty()) {
        parts.append(u"protokół "_s + protocol);
    }
    return parts.join(u", "_s);
}

QList<IdentityQuery> identityQueries(ReceiverFamily family)
{
    // The MON-VER poll is the message sent without a payload (ZED-F9P Interface Description R04,
    // 5.13.13, "Polled"; ANTARIS 4 System Integration Manual GPS.G4-MS4-05007, 4.4.3.4 Polling
    // Mechanism): B5 62 0A 04 00 00 0E 34. It reads the versions and changes nothing.
    const IdentityQuery monVer {"!UBX MON-VER", ubxFrame(ClassMon, IdMonVer, {})};
    // PMTK_Q_RELEASE, answered by PMTK_DT_RELEASE (GlobalTop PMTK command packet Rev.A08, packets
    // 605 and 705; Quectel L80 GPS Protocol Specification, 3.25 and 3.30), ended by CR LF.
    const IdentityQuery release {"$PMTK605*31", "$PMTK605*31\r\n"};
    // Model identification: the model alone on a line, then "OK" (3GPP TS 27.007, 5.2 +CGMM;
    // Quectel EC25&EC21 AT Commands Manual V1.2, AT+CGMM Request Model Identification). It goes with
    // the line ending the modem has answered to already.
    const IdentityQuery model {"AT+CGMM", "AT+CGMM", true};
    switch (family) {
    case ReceiverFamily::Ublox:
        return {monVer};
    case ReceiverFamily::MediaTek:
        return {release};
    case ReceiverFamily::Modem:
        return {model};
    case ReceiverFamily::Sirf:
        return {};
    case ReceiverFamily::Unknown:
        break;
    }
    // Not knowing the family, both are asked: each only reads what the receiver is.
    return {monVer, release};
}

std::optional<ReceiverIdentity> identityOfMonVer(const QByteArray& payload)
{
    if (payload.size() < SwVersionSize + HwVersionSize) {
        return std::nullopt;
    }
    ReceiverIdentity identity;
    identity.family = ReceiverFamily::Ublox;
    identity.firmware = zeroTerminated(payload.left(SwVersionSize));
    identity.hardware = zeroTerminated(payload.mid(SwVersionSize, HwVersionSize));
    for (qsizetype at = SwVersionSize + HwVersionSize; at + ExtensionSize <= payload.size(); at += ExtensionSize) {
        const QString extension = zeroTerminated(payload.mid(at, ExtensionSize));
        if (const auto firmware = valueOf(extension, u"FWVER"_s)) {
            identity.firmware = *firmware;
        } else if (const auto protocol = valueOf(extension, u"PROTVER"_s)) {
            identity.protocol = *protocol;
        } else if (const auto module = valueOf(extension, u"MOD"_s)) {
            identity.model = *module;
        }
    }
    return identity;
}

std::optional<ReceiverIdentity> identityOfPmtk705(const QByteArray& sentence)
{
    // PMTK705,ReleaseStr,Build_ID,Product model[,SDK version] (GlobalTop PMTK command packet Rev.A08,
    // 705 PMTK_DT_RELEASE; the third field named in Quectel L80 GPS Protocol Specification, 3.30).
    const QByteArrayList fields = NmeaSentence::fields(sentence);
    if (fields.size() < 2 || fields.first() != "PMTK705" || fields.at(1).isEmpty()) {
        return std::nullopt;
    }
    ReceiverIdentity identity;
    identity.family = ReceiverFamily::MediaTek;
    identity.firmware = QString::fromLatin1(fields.at(1)).trimmed();
    if (fields.size() >= 4) {
        identity.model = QString::fromLatin1(fields.at(3)).trimmed();
    }
    return identity;
}

void IdentityAnswers::querySent(const IdentityQuery& query)
{
    if (query.lineEnding) {
        m_modelAsked = query.shown;
    }
}

bool IdentityAnswers::take(const ReceiverPacket& packet)
{
    std::optional<ReceiverIdentity> found;
    if (packet.kind == ReceiverPacket::Kind::Ubx && packet.ubxClass == ClassMon && packet.ubxId == IdMonVer) {
        found = identityOfMonVer(packet.payload);
    } else if (packet.kind == ReceiverPacket::Kind::NmeaSentence
               && packet.checksum != ReceiverPacket::Checksum::Wrong) {
        found = identityOfPmtk705(packet.bytes);
    } else if (packet.kind == ReceiverPacket::Kind::Text && !m_modelAsked.isEmpty()) {
        const QByteArray line = packet.bytes.trimmed();
        if (isFinalResult(packet)) {
            m_modelAsked.clear();
        } else if (!line.isEmpty() && line.compare(m_modelAsked, Qt::CaseInsensitive) != 0) {
            // A line that repeats the command is its echo, not the answer.
            m_modelAsked.clear();
            found = ReceiverIdentity {ReceiverFamily::Modem, QString::fromLatin1(line), {}, {}, {}};
        }
    }
    if (!found || (m_identity && m_identity->text() == found->text())) {
        return false;
    }
    m_identity = found;
    return true;
}
