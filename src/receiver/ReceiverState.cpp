#include "receiver/ReceiverState.h"

#include <algorithm>
#include <limits>

#include "receiver/NmeaSentence.h"
#include "receiver/UbxMessages.h"

// Field positions after the address, as NMEA 0183 gives them (Garmin's GPS 35 and GPS 36 technical
// manual, 4.2.4 GGA, 4.2.5 GSA, 4.2.6 GSV, 4.2.7 RMC):
//   GGA: 1 UTC of position, 6 quality, 7 satellites in use.
//   GSA: 1 mode M/A, 2 fix type (1 none, 2 2D, 3 3D), 3 to 14 the satellites used.
//   GSV: 1 sentences in the group, 2 this sentence's number, 3 satellites in view.
//   RMC: 1 UTC of position, 2 status (A valid position, V receiver warning).
// GGA's quality: 0 no fix, 1 GPS fix, 2 differential fix (Garmin, as above; u-blox LEA-4R System
// Integration Manual, table 17 "NMEA Valid Flag"), 6 dead reckoning (u-blox, table 17), 4 RTK fixed,
// 5 RTK float (Unicore command and log reference, GNGGA), 3 PPS fix; 7 is a position the user typed
// in, 8 a simulator's: no fix.
namespace {

constexpr int GsaFirstSatellite = 3;
constexpr int GsaSatelliteFields = 12;
// The talkers a receiver names (GP, GL, GA, GB, BD, GQ, GI, GN): more than this is no receiver's.
constexpr qsizetype MostTalkers = 8;

std::optional<int> number(const QByteArray& field)
{
    if (field.isEmpty() || field.size() > 3
        || !std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return field.toInt();
}

qint64 slotOf(qint64 ms)
{
    return ms >= 0 ? ms / 100 : -((-ms + 99) / 100);
}

} // namespace

ReceiverState::ReceiverState()
{
    m_slotIndex.fill(std::numeric_limits<qint64>::min());
}

void ReceiverState::take(const ReceiverPacket& packet, qint64 nowMs)
{
    bytesArrived(nowMs);
    if (!packet.isMessage()) {
        return;
    }
    const qint64 slot = slotOf(nowMs);
    const std::size_t at = std::size_t(((slot % RateSlots) + RateSlots) % RateSlots);
    if (m_slotIndex[at] != slot) {
        m_slotIndex[at] = slot;
        m_slotCount[at] = 0;
    }
    ++m_slotCount[at];
    if (m_markMs) {
        ++m_messagesSinceMark;
        m_sentencesSinceMark += packet.kind == ReceiverPacket::Kind::NmeaSentence ? 1 : 0;
    }
    if (packet.kind == ReceiverPacket::Kind::NmeaSentence) {
        takeSentence(packet);
    } else if (packet.kind == ReceiverPacket::Kind::Ubx) {
        takeUbx(packet);
    }
}

void ReceiverState::bytesArrived(qint64 nowMs)
{
    m_lastArrivalMs = nowMs;
}

int ReceiverState::messagesPerSecond(qint64 nowMs) const
{
    const qint64 now = slotOf(nowMs);
    int count = 0;
    for (std::size_t i = 0; i < m_slotIndex.size(); ++i) {
        if (m_slotIndex[i] <= now && m_slotIndex[i] > now - RateSlots) {
            count += m_slotCount[i];
        }
    }
    return count;
}

std::optional<int> ReceiverState::satellitesInView() const
{
    // A UBX count covers every system at once; the sentences' counts are per talker.
    if (m_ubxInView) {
        return m_ubxInView;
    }
    if (m_inView.isEmpty()) {
        return std::nullopt;
    }
    int sum = 0;
    for (const auto& talker : m_inView) {
        sum += talker.second;
    }
    return sum;
}

std::optional<qint64> ReceiverState::silentMs(qint64 nowMs) const
{
    if (!m_lastArrivalMs) {
        return std::nullopt;
    }
    return nowMs - *m_lastArrivalMs;
}

void ReceiverState::mark(qint64 nowMs)
{
    m_markMs = nowMs;
    m_messagesSinceMark = 0;
    m_sentencesSinceMark = 0;
}

void ReceiverState::takeSentence(const ReceiverPacket& packet)
{
    if (packet.checksum == ReceiverPacket::Checksum::Wrong) {
        return;
    }
    const QByteArrayList fields = NmeaSentence::fields(packet.bytes);
    const QByteArray type = NmeaSentence::type(fields.first());
    const QByteArray talker = NmeaSentence::talker(fields.first());
    if (talker.isEmpty()) {
        return;
    }
    if (type == "GGA" && fields.size() >= 8) {
        takeGga(fields);
    } else if (type == "GSA" && fields.size() >= 3) {
        takeGsa(fields);
    } else if (type == "GSV" && fields.size() >= 4) {
        takeGsv(talker, fields);
    } else if (type == "RMC" && fields.size() >= 3) {
        takeRmc(fields);
    }
}

void ReceiverState::takeGga(const QByteArrayList& fields)
{
    if (const std::optional<int> quality = number(fields.at(6))) {
        const bool position = *quality >= 1 && *quality <= 6;
        fixTold(position);
        if (position) {
            positionAt(fields.at(1));
        }
    }
    if (const std::optional<int> used = number(fields.at(7))) {
        m_used = used;
        m_usedFromGga = true;
    }
}

void ReceiverState::takeGsa(const QByteArrayList& fields)
{
    const QByteArray& mode = fields.at(2);
    if (mode == "1") {
        m_fix = Fix::None;
    } else if (mode == "2") {
        m_fix = Fix::TwoD;
    } else if (mode == "3") {
        m_fix = Fix::ThreeD;
    }
    // GGA counts the satellites of every system; a GSA only those of one when there are several.
    if (!m_usedFromGga) {
        const qsizetype end = qMin<qsizetype>(fields.size(), GsaFirstSatellite + GsaSatelliteFields);
        int used = 0;
        for (qsizetype i = GsaFirstSatellite; i < end; ++i) {
            used += fields.at(i).isEmpty() ? 0 : 1;
        }
        m_used = used;
    }
}

void ReceiverState::takeGsv(const QByteArray& talker, const QByteArrayList& fields)
{
    const std::optional<int> inView = number(fields.at(3));
    if (!inView) {
        return;
    }
    const auto known
        = std::find_if(m_inView.begin(), m_inView.end(), [&](const auto& entry) { return entry.first == talker; });
    if (known != m_inView.end()) {
        known->second = *inView;
    } else if (m_inView.size() < MostTalkers) {
        m_inView.append({talker, *inView});
    }
}

void ReceiverState::takeRmc(const QByteArrayList& fields)
{
    if (fields.at(2) == "A") {
        fixTold(true);
        positionAt(fields.at(1));
    } else if (fields.at(2) == "V") {
        fixTold(false);
    }
}

void ReceiverState::takeUbx(const ReceiverPacket& packet)
{
    using namespace UbxMessages;
    const QByteArray& payload = packet.payload;
    // Satellites in view: NAV-SAT's numSvs at 5, those known to be visible or tracked (ZED-F9P
    // Interface Description R04, 5.14.14); RXM-SVSI's number of observable satellites at 6 (FV-25
    // user manual, RXM-SVSI, p. 130).
    if (packet.ubxClass == ClassNav && packet.ubxId == IdNavSat && payload.size() >= 6) {
        m_ubxInView = quint8(payload.at(5));
    } else if (packet.ubxClass == ClassRxm && packet.ubxId == IdRxmSvsi && payload.size() >= 7) {
        m_ubxInView = quint8(payload.at(6));
    }
    if (packet.ubxClass == ClassNav) {
        takeNavFix(packet);
    }
}

void ReceiverState::takeNavFix(const ReceiverPacket& packet)
{
    using namespace UbxMessages;
    const QByteArray& payload = packet.payload;
    std::optional<int> fixType;
    std::optional<int> used;
    // NAV-PVT: fixType at 20, numSV at 23 (ZED-F9P Interface Description R04, 5.14.11). NAV-SOL:
    // gpsFix at 10, flags at 11, numSV at 47 (FV-25 user manual, NAV-SOL, p. 118). NAV-STATUS: gpsFix
    // at 4, flags at 5 (ZED-F9P Interface Description R04, 5.14.16). A fix counts only with the
    // flags' gpsFixOk (0x01) set (u-blox LEA-4R System Integration Manual, table 19 "UBX Valid
    // Flags").
    bool fixOk = true;
    if (packet.ubxId == IdNavPvt && payload.size() >= 24) {
        fixType = quint8(payload.at(20));
        used = quint8(payload.at(23));
    } else if (packet.ubxId == IdNavSol && payload.size() >= 48) {
        fixType = quint8(payload.at(10));
        fixOk = (quint8(payload.at(11)) & 0x01) != 0;
        used = quint8(payload.at(47));
    } else if (packet.ubxId == IdNavStatus && payload.size() >= 6) {
        fixType = quint8(payload.at(4));
        fixOk = (quint8(payload.at(5)) & 0x01) != 0;
    }
    if (used) {
        m_used = used;
    }
    if (fixType && !fixOk) {
        m_fix = Fix::None;
    } else if (fixType) {
        fixTypeTold(*fixType);
    }
}

void ReceiverState::fixTypeTold(int fixType)
{
    // 0 no fix, 1 dead reckoning only, 2 2D, 3 3D, 4 GNSS and dead reckoning, 5 time only; above
    // that reserved.
    switch (fixType) {
    case 0:
        m_fix = Fix::None;
        break;
    case 5:
        m_fix = Fix::TimeOnly;
        break;
    case 2:
        m_fix = Fix::TwoD;
        break;
    case 3:
        m_fix = Fix::ThreeD;
        break;
    case 1:
    case 4:
        m_fix = Fix::Position;
        break;
    default:
        break;
    }
}

void ReceiverState::positionAt(const QByteArray& utc)
{
    // hhmmss, with or without a fraction.
    if (utc.size() < 6) {
        return;
    }
    const std::optional<int> hours = number(utc.left(2));
    const std::optional<int> minutes = number(utc.mid(2, 2));
    const std::optional<int> seconds = number(utc.mid(4, 2));
    if (!hours || !minutes || !seconds) {
        return;
    }
    const QTime time(*hours, *minutes, *seconds);
    if (time.isValid()) {
        m_positionTime = time;
    }
}

void ReceiverState::fixTold(bool position)
{
    if (!position) {
        m_fix = Fix::None;
    } else if (m_fix != Fix::TwoD && m_fix != Fix::ThreeD) {
        m_fix = Fix::Position;
    }
}
