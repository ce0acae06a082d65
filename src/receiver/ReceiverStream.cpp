#include "receiver/ReceiverStream.h"

#include <utility>

#include "receiver/NmeaSentence.h"
#include "receiver/UbxMessages.h"

namespace {

// SiRF binary transport (SiRF Binary Protocol Reference Manual 1050-0041, "Protocol Layers"; the
// same in the RoyalTek REB-2000 operational manual): start sequence A0 A2, a 15-bit payload length
// high byte first, the payload, a 15-bit checksum high byte first that is the sum of the payload's
// bytes, end sequence B0 B3.
constexpr quint8 SirfStart1 = 0xA0;
constexpr quint8 SirfStart2 = 0xA2;
constexpr quint8 SirfEnd1 = 0xB0;
constexpr quint8 SirfEnd2 = 0xB3;
// Start sequence and length.
constexpr qsizetype SirfHeaderSize = 4;
// Checksum and end sequence.
constexpr qsizetype SirfTrailerSize = 4;

// Input is taken in slices of this size, so that a large piece is never held whole.
constexpr qsizetype SliceSize = 4096;

// What a line of text is made of; anything else (control bytes, bytes above 7 bits) is binary.
bool isTextByte(quint8 byte)
{
    return (byte >= 0x20 && byte <= 0x7E) || byte == '\t' || byte == '\r';
}

} // namespace

QList<ReceiverPacket> ReceiverStream::feed(const QByteArray& bytes)
{
    const QByteArrayView input(bytes);
    for (qsizetype start = 0; start < input.size(); start += SliceSize) {
        append(input.sliced(start, qMin(SliceSize, input.size() - start)));
        scan(false);
        dropTaken();
    }
    return std::exchange(m_packets, {});
}

QList<ReceiverPacket> ReceiverStream::giveUpFrame()
{
    scan(true);
    dropTaken();
    return std::exchange(m_packets, {});
}

QList<ReceiverPacket> ReceiverStream::flush()
{
    while (m_taken < m_held.size()) {
        scan(true);
    }
    dropTaken();
    if (m_lineAfterGarbage) {
        const qsizetype leader = m_line.indexOf('$');
        addGarbage(QByteArrayView(m_line).first(leader < 0 ? m_line.size() : leader));
        m_line.remove(0, leader < 0 ? m_line.size() : leader);
    }
    if (!m_line.isEmpty()) {
        ReceiverPacket piece;
        piece.kind = ReceiverPacket::Kind::Text;
        piece.bytes = std::exchange(m_line, {});
        pass(piece);
    }
    m_lineContinues = false;
    m_lineAfterGarbage = false;
    passGarbage();
    return std::exchange(m_packets, {});
}

qsizetype ReceiverStream::heldBytes() const
{
    return m_held.size() - m_taken + m_line.size() + m_garbage.size();
}

void ReceiverStream::append(QByteArrayView bytes)
{
    m_held.append(bytes);
    m_sums.reserve(m_sums.size() + std::size_t(bytes.size()));
    m_placeSums.reserve(m_placeSums.size() + std::size_t(bytes.size()));
    qint64 place = m_base + qint64(m_sums.size()) - 1;
    for (const char c : bytes) {
        const quint8 byte = quint8(c);
        m_sums.push_back(quint16(m_sums.back() + byte));
        m_placeSums.push_back(quint8(m_placeSums.back() + quint8(place) * byte));
        ++place;
    }
}

void ReceiverStream::scan(bool giveUp)
{
    while (m_taken < m_held.size()) {
        const quint8 byte = quint8(m_held.at(m_taken));
        if (byte == UbxMessages::SyncChar1 || byte == SirfStart1) {
            qsizetype length = 0;
            const Found found = frameAt(m_taken, &length);
            if (found == Found::NeedMore) {
                if (!giveUp) {
                    return;
                }
                giveUp = false;
            }
            if (found == Found::Ubx || found == Found::Sirf) {
                takeFrame(found, length);
                continue;
            }
        }
        takeByte(byte);
        ++m_taken;
    }
}

ReceiverStream::Found ReceiverStream::frameAt(qsizetype at, qsizetype* length) const
{
    const auto byteAt = [&](qsizetype i) { return quint8(m_held.at(at + i)); };
    const qsizetype available = m_held.size() - at;
    const bool ubx = byteAt(0) == UbxMessages::SyncChar1;
    if (available < 2) {
        return Found::NeedMore;
    }
    if (byteAt(1) != (ubx ? UbxMessages::SyncChar2 : SirfStart2)) {
        return Found::NoFrame;
    }
    const qsizetype headerSize = ubx ? UbxMessages::HeaderSize : SirfHeaderSize;
    if (available < headerSize) {
        return Found::NeedMore;
    }
    qsizetype payloadLength = 0;
    if (ubx) {
        payloadLength = byteAt(4) | (byteAt(5) << 8);
    } else {
        payloadLength = (byteAt(2) << 8) | byteAt(3);
        // A frame carries at least its message id.
        if (payloadLength == 0 || payloadLength > LongestSirfPayload) {
            return Found::NoFrame;
        }
    }
    const qsizetype trailerSize = ubx ? UbxMessages::ChecksumSize : SirfTrailerSize;
    *length = headerSize + payloadLength + trailerSize;
    if (available < *length) {
        return Found::NeedMore;
    }
    // The sums over [start, end) of held bytes, from the running sums.
    const std::size_t start = std::size_t(at + (ubx ? 2 : SirfHeaderSize));
    const std::size_t end = std::size_t(at + headerSize + payloadLength);
    const quint16 sum = quint16(m_sums[end] - m_sums[start]);
    if (ubx) {
        // Fletcher: CK_A is the sum of the bytes, CK_B the sum of each byte times the number of
        // bytes from it to the end.
        const quint8 ckA = quint8(sum);
        const quint8 ckB = quint8(quint8(m_base + qint64(end)) * ckA - quint8(m_placeSums[end] - m_placeSums[start]));
        return byteAt(*length - 2) == ckA && byteAt(*length - 1) == ckB ? Found::Ubx : Found::NoFrame;
    }
    const qsizetype trailer = headerSize + payloadLength;
    const int found = (byteAt(trailer) << 8) | byteAt(trailer + 1);
    const bool right = (sum & 0x7FFF) == found && byteAt(trailer + 2) == SirfEnd1 && byteAt(trailer + 3) == SirfEnd2;
    return right ? Found::Sirf : Found::NoFrame;
}

void ReceiverStream::takeFrame(Found kind, qsizetype length)
{
    // A line that a frame breaks into was no line.
    addGarbage(std::exchange(m_line, {}));
    m_lineContinues = false;
    m_lineAfterGarbage = false;
    ReceiverPacket packet;
    packet.bytes = m_held.mid(m_taken, length);
    if (kind == Found::Ubx) {
        packet.kind = ReceiverPacket::Kind::Ubx;
        packet.ubxClass = quint8(packet.bytes.at(2));
        packet.ubxId = quint8(packet.bytes.at(3));
        packet.payload = packet.bytes.mid(UbxMessages::HeaderSize, length - UbxMessages::HeaderSize - 2);
    } else {
        packet.kind = ReceiverPacket::Kind::SirfBinary;
        packet.payload = packet.bytes.mid(SirfHeaderSize, length - SirfHeaderSize - SirfTrailerSize);
    }
    m_taken += length;
    pass(std::move(packet));
}

void ReceiverStream::takeByte(quint8 byte)
{
    if (byte == '\n') {
        lineEnded();
        return;
    }
    if (isTextByte(byte)) {
        m_line.append(char(byte));
        if (m_line.size() >= LongestLine) {
            ReceiverPacket piece;
            piece.kind = ReceiverPacket::Kind::Text;
            piece.bytes = std::exchange(m_line, {});
            pass(piece);
            m_lineContinues = true;
            m_lineAfterGarbage = false;
        }
        return;
    }
    // A line that binary bytes break into was no line.
    addGarbage(std::exchange(m_line, {}));
    m_lineContinues = false;
    m_lineAfterGarbage = true;
    const char c = char(byte);
    addGarbage(QByteArrayView(&c, 1));
}

void ReceiverStream::lineEnded()
{
    ReceiverPacket packet;
    packet.bytes = std::exchange(m_line, {});
    if (std::exchange(m_lineAfterGarbage, false)) {
        // Printable bytes at the end of a binary run are no line; a sentence may still begin there.
        const qsizetype leader = packet.bytes.indexOf('$');
        if (leader < 0) {
            addGarbage(packet.bytes + '\n');
            m_lineContinues = false;
            return;
        }
        addGarbage(QByteArrayView(packet.bytes).first(leader));
        packet.bytes.remove(0, leader);
    }
    if (packet.bytes.endsWith('\r')) {
        packet.bytes.chop(1);
    }
    const bool sentence = !m_lineContinues && packet.bytes.startsWith('$');
    packet.kind = sentence ? ReceiverPacket::Kind::NmeaSentence : ReceiverPacket::Kind::Text;
    if (sentence) {
        packet.checksum = NmeaSentence::checksumOf(packet.bytes);
    }
    m_lineContinues = false;
    pass(std::move(packet));
}

void ReceiverStream::addGarbage(QByteArrayView bytes)
{
    m_garbage.append(bytes);
    while (m_garbage.size() >= GarbageChunk) {
        ReceiverPacket chunk;
        chunk.kind = ReceiverPacket::Kind::Garbage;
        chunk.bytes = m_garbage.left(GarbageChunk);
        m_garbage.remove(0, GarbageChunk);
        m_packets.append(std::move(chunk));
    }
}

void ReceiverStream::passGarbage()
{
    if (m_garbage.isEmpty()) {
        return;
    }
    ReceiverPacket chunk;
    chunk.kind = ReceiverPacket::Kind::Garbage;
    chunk.bytes = std::exchange(m_garbage, {});
    m_packets.append(std::move(chunk));
}

void ReceiverStream::pass(ReceiverPacket packet)
{
    passGarbage();
    m_packets.append(std::move(packet));
}

void ReceiverStream::dropTaken()
{
    if (m_taken == 0) {
        return;
    }
    m_held.remove(0, m_taken);
    m_sums.erase(m_sums.begin(), m_sums.begin() + m_taken);
    m_placeSums.erase(m_placeSums.begin(), m_placeSums.begin() + m_taken);
    m_base += m_taken;
    m_taken = 0;
}
