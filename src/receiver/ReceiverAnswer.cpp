#include "receiver/ReceiverAnswer.h"

#include <algorithm>

#include "receiver/NmeaSentence.h"
#include "receiver/ReceiverStream.h"
#include "receiver/UbxMessages.h"

using namespace Qt::StringLiterals;

namespace {

// The number of digits at the start of text: "161" of "161,0*28". -1 when it does not begin with
// one to three digits.
int leadingNumber(QByteArrayView text)
{
    int number = 0;
    qsizetype digits = 0;
    while (digits < text.size() && digits < 4 && text.at(digits) >= '0' && text.at(digits) <= '9') {
        number = number * 10 + (text.at(digits) - '0');
        ++digits;
    }
    return digits >= 1 && digits <= 3 ? number : -1;
}

bool isCommandNumber(const QByteArray& text)
{
    return leadingNumber(text) >= 0
        && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

ReceiverAnswer ubxAnswer(const ReceiverPacket& packet)
{
    ReceiverAnswer answer;
    // ACK-ACK and ACK-NAK carry the class and id of the message they answer (ZED-F9P Interface
    // Description R04, 5.8.1 and 5.8.2).
    if (packet.ubxClass != UbxMessages::ClassAck || packet.payload.size() != 2) {
        return answer;
    }
    if (packet.ubxId == UbxMessages::IdAckAck) {
        answer.kind = ReceiverAnswer::Kind::UbxAcknowledged;
    } else if (packet.ubxId == UbxMessages::IdAckNak) {
        answer.kind = ReceiverAnswer::Kind::UbxNotAcknowledged;
    } else {
        return answer;
    }
    answer.ubxClass = quint8(packet.payload.at(0));
    answer.ubxId = quint8(packet.payload.at(1));
    return answer;
}

ReceiverAnswer mediaTekAnswer(const ReceiverPacket& packet)
{
    ReceiverAnswer answer;
    if (packet.checksum == ReceiverPacket::Checksum::Wrong) {
        return answer;
    }
    const QByteArrayList fields = NmeaSentence::fields(packet.bytes);
    if (fields.size() != 3 || fields.at(0) != "PMTK001" || !isCommandNumber(fields.at(1)) || fields.at(2).size() != 1) {
        return answer;
    }
    const char flag = fields.at(2).at(0);
    if (flag < '0' || flag > '3') {
        return answer;
    }
    answer.kind = ReceiverAnswer::Kind::MediaTekAcknowledgement;
    answer.mediaTekCommand = leadingNumber(fields.at(1));
    answer.mediaTekFlag = ReceiverAnswer::MediaTekFlag(flag - '0');
    return answer;
}

} // namespace

ReceiverAnswer decodeAnswer(const ReceiverPacket& packet)
{
    switch (packet.kind) {
    case ReceiverPacket::Kind::Ubx:
        return ubxAnswer(packet);
    case ReceiverPacket::Kind::NmeaSentence:
        return mediaTekAnswer(packet);
    case ReceiverPacket::Kind::Text:
        if (isFinalResult(packet)) {
            ReceiverAnswer answer;
            answer.atResult = packet.bytes.trimmed();
            answer.kind = answer.atResult == "OK" ? ReceiverAnswer::Kind::AtOk : ReceiverAnswer::Kind::AtError;
            return answer;
        }
        return {};
    case ReceiverPacket::Kind::SirfBinary:
    case ReceiverPacket::Kind::Garbage:
        return {};
    }
    return {};
}

bool ReceiverAnswer::answers(const QByteArray& command) const
{
    switch (kind) {
    case Kind::None:
        return false;
    case Kind::UbxAcknowledged:
    case Kind::UbxNotAcknowledged:
        return command.size() >= 4 && quint8(command.at(0)) == UbxMessages::SyncChar1
            && quint8(command.at(1)) == UbxMessages::SyncChar2 && quint8(command.at(2)) == ubxClass
            && quint8(command.at(3)) == ubxId;
    case Kind::MediaTekAcknowledgement:
        return command.startsWith("$PMTK") && leadingNumber(QByteArrayView(command).sliced(5)) == mediaTekCommand;
    case Kind::AtOk:
    case Kind::AtError:
        return isAtCommand(command);
    }
    return false;
}

bool ReceiverAnswer::accepted() const
{
    switch (kind) {
    case Kind::UbxAcknowledged:
    case Kind::AtOk:
        return true;
    case Kind::MediaTekAcknowledgement:
        return mediaTekFlag == MediaTekFlag::Done;
    case Kind::None:
    case Kind::UbxNotAcknowledged:
    case Kind::AtError:
        break;
    }
    return false;
}

QString ReceiverAnswer::text() const
{
    switch (kind) {
    case Kind::None:
        return {};
    case Kind::UbxAcknowledged:
        return u"UBX %1: przyjęte"_s.arg(UbxMessages::nameOrNumbers(ubxClass, ubxId));
    case Kind::UbxNotAcknowledged:
        return u"UBX %1: odrzucone"_s.arg(UbxMessages::nameOrNumbers(ubxClass, ubxId));
    case Kind::MediaTekAcknowledgement:
        return u"PMTK%1: %2"_s.arg(mediaTekCommand, 3, 10, QLatin1Char('0')).arg(mediaTekFlagText(mediaTekFlag));
    case Kind::AtOk:
    case Kind::AtError:
        return QString::fromLatin1(atResult);
    }
    return {};
}

bool isFinalResult(const ReceiverPacket& packet)
{
    // Final result codes (Telit HE863 AT Commands Reference Guide 80377ST10083a, "Information
    // Responses And Result Codes", after ITU-T V.25ter): "OK" when every command of the line was
    // done, "ERROR" otherwise, which a device may replace by "+CME ERROR: <err>" or "+CMS ERROR:
    // <err>".
    if (packet.kind != ReceiverPacket::Kind::Text) {
        return false;
    }
    const QByteArray line = packet.bytes.trimmed();
    return line == "OK" || line == "ERROR" || line.startsWith("+CME ERROR:") || line.startsWith("+CMS ERROR:");
}

bool isAtCommand(const QByteArray& command)
{
    return command.size() >= 2 && command.left(2).toUpper() == "AT";
}

QString mediaTekFlagText(ReceiverAnswer::MediaTekFlag flag)
{
    switch (flag) {
    case ReceiverAnswer::MediaTekFlag::InvalidCommand:
        return u"nieprawidłowe polecenie"_s;
    case ReceiverAnswer::MediaTekFlag::Unsupported:
        return u"nieobsługiwane"_s;
    case ReceiverAnswer::MediaTekFlag::Failed:
        return u"poprawne, ale nie wykonane"_s;
    case ReceiverAnswer::MediaTekFlag::Done:
        return u"wykonane"_s;
    }
    return {};
}

void AnswerPairing::commandSent(const QByteArray& stored, const QByteArray& written)
{
    if (written.isEmpty()) {
        return;
    }
    m_last = Sent {stored, written};
}

std::optional<QByteArray> AnswerPairing::pair(const ReceiverAnswer& answer)
{
    if (!m_last || !answer.answers(m_last->written)) {
        return std::nullopt;
    }
    const QByteArray stored = m_last->stored;
    m_last.reset();
    return stored;
}

bool acknowledges(const QByteArray& reply, const QByteArray& written)
{
    ReceiverStream stream;
    QList<ReceiverPacket> packets = stream.feed(reply);
    packets += stream.flush();
    return std::any_of(packets.cbegin(), packets.cend(), [&written](const ReceiverPacket& packet) {
        const ReceiverAnswer answer = decodeAnswer(packet);
        return answer.accepted() && answer.answers(written);
    });
}
