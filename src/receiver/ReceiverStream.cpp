#include "receiver/ReceiverStream.h"

#include <array>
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

enum class ByteClass : quint8 {
    // What a line of text is made of, but for "$".
    Text,
    Dollar,
    LineFeed,
    // The first byte of a UBX or SiRF binary frame.
    FrameStart,
    // Anything else: control bytes, bytes above 7 bits.
    Binary,
};

constexpr std::array<ByteClass, 256> byteClasses()
{
    std::array<ByteClass, 256> classes {};
    for (int byte = 0; byte < 256; ++byte) {
        const bool text = (byte >= 0x20 && byte <= 0x7E) || byte == '\t' || byte == '\r';
        classes[std::size_t(byte)] = text ? ByteClass::Text : ByteClass::Binary;
    }
    classes['$'] = ByteClass::Dollar;
    classes['\n'] = ByteClass::LineFeed;
    classes[UbxMessages::SyncChar1] = ByteClass::FrameStart;
    classes[SirfStart1] = ByteClass::FrameStart;
    return classes;
}

constexpr std::array<ByteClass, 256> ByteClasses = byteClasses();

ByteClass classOf(char c)
{
    return ByteClasses[quint8(c)];
}

// A sentence's address begins with two capital letters: a talker's ("GP") or "P" and the maker's
// first letter. A "$" before anything else (a banner, a stray byte of binary data) begins no sentence.
bool isSentence(const QByteArray& line)
{
    const auto capital = [&](qsizetype at) { return line.at(at) >= 'A' && line.at(at) <= 'Z'; };
    return line.size() >= 3 && line.at(0) == '$' && capital(1) && capital(2);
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
    if (m_lineState == Line::DollarAfterGarbage) {
        dropLine();
    } else if (!m_line.isEmpty()) {
        passText(std::exchange(m_line, {}));
    }
    m_lineState = Line::Fresh;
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
    const std::size_t before = m_sums.size();
    m_sums.resize(before + std::size_t(bytes.size()));
    m_placeSums.resize(before + std::size_t(bytes.size()));
    quint16* sum = m_sums.data() + before;
    quint8* placeSum = m_placeSums.data() + before;
    quint8 place = quint8(m_base + qint64(before) - 1);
    for (const char c : bytes) {
        const quint8 byte = quint8(c);
        *sum = quint16(sum[-1] + byte);
        *placeSum = quint8(placeSum[-1] + quint8(place * byte));
        ++sum;
        ++placeSum;
        ++place;
    }
}

void ReceiverStream::scan(bool giveUp)
{
    const char* const held = m_held.constData();
    const qsizetype size = m_held.size();
    while (m_taken < size) {
        const ByteClass kind = classOf(held[m_taken]);
        if (kind == ByteClass::Text || kind == ByteClass::Binary) {
            qsizetype end = m_taken + 1;
            while (end < size && classOf(held[end]) == kind) {
                ++end;
            }
            const QByteArrayView run(held + m_taken, end - m_taken);
            m_taken = end;
            kind == ByteClass::Text ? takeText(run) : takeBinary(run);
            continue;
        }
        if (kind == ByteClass::FrameStart) {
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
            takeBinary(QByteArrayView(held + m_taken, 1));
        } else if (kind == ByteClass::Dollar) {
            sentenceBegins();
        } else {
            lineEnded();
        }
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
    return frameChecksRight(at, ubx, payloadLength) ? (ubx ? Found::Ubx : Found::Sirf) : Found::NoFrame;
}

bool ReceiverStream::frameChecksRight(qsizetype at, bool ubx, qsizetype payloadLength) const
{
    const auto byteAt = [&](qsizetype i) { return quint8(m_held.at(at + i)); };
    const qsizetype headerSize = ubx ? UbxMessages::HeaderSize : SirfHeaderSize;
    const qsizetype length = headerSize + payloadLength + (ubx ? UbxMessages::ChecksumSize : SirfTrailerSize);
    // The sums over [start, end) of held bytes, from the running sums.
    const std::size_t start = std::size_t(at + (ubx ? 2 : SirfHeaderSize));
    const std::size_t end = std::size_t(at + headerSize + payloadLength);
    const quint16 sum = quint16(m_sums[end] - m_sums[start]);
    if (ubx) {
        // Fletcher: CK_A is the sum of the bytes, CK_B the sum of each byte times the number of
        // bytes from it to the end.
        const quint8 ckA = quint8(sum);
        const quint8 ckB = quint8(quint8(m_base + qint64(end)) * ckA - quint8(m_placeSums[end] - m_placeSums[start]));
        return byteAt(length - 2) == ckA && byteAt(length - 1) == ckB;
    }
    const qsizetype trailer = headerSize + payloadLength;
    const int found = (byteAt(trailer) << 8) | byteAt(trailer + 1);
    return (sum & 0x7FFF) == found && byteAt(trailer + 2) == SirfEnd1 && byteAt(trailer + 3) == SirfEnd2;
}

void ReceiverStream::takeFrame(Found kind, qsizetype length)
{
    // A line that a frame breaks into was no line.
    dropLine();
    m_lineState = Line::Fresh;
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

void ReceiverStream::takeText(QByteArrayView text)
{
    if (m_lineState == Line::AfterGarbage) {
        // Printable bytes among binary ones are no line.
        addGarbage(text);
        return;
    }
    m_line.append(text);
    while (m_line.size() >= LongestLine) {
        if (m_lineState == Line::DollarAfterGarbage) {
            // No sentence is that long: what began among binary bytes is garbage.
            dropLine();
            m_lineState = Line::AfterGarbage;
            return;
        }
        passText(m_line.first(LongestLine));
        m_line.remove(0, LongestLine);
        m_lineState = Line::Continues;
    }
}

void ReceiverStream::takeBinary(QByteArrayView bytes)
{
    // A line that binary bytes break into was no line.
    dropLine();
    m_lineState = Line::AfterGarbage;
    addGarbage(bytes);
}

void ReceiverStream::sentenceBegins()
{
    if (m_lineState == Line::AfterGarbage || m_lineState == Line::DollarAfterGarbage) {
        dropLine();
        m_lineState = Line::DollarAfterGarbage;
    } else {
        if (!m_line.isEmpty()) {
            // A sentence cut short, or whatever stood before the "$".
            passText(std::exchange(m_line, {}));
        }
        m_lineState = Line::Fresh;
    }
    m_line.append('$');
}

void ReceiverStream::lineEnded()
{
    const Line state = std::exchange(m_lineState, Line::Fresh);
    if (state == Line::AfterGarbage) {
        addGarbage("\n");
        return;
    }
    QByteArray line = std::exchange(m_line, {});
    const bool sentence = state != Line::Continues && isSentence(line);
    if (!sentence && state == Line::DollarAfterGarbage) {
        addGarbage(line);
        addGarbage("\n");
        return;
    }
    if (line.endsWith('\r')) {
        line.chop(1);
    }
    if (!sentence) {
        passText(std::move(line));
        return;
    }
    ReceiverPacket packet;
    packet.kind = ReceiverPacket::Kind::NmeaSentence;
    packet.checksum = NmeaSentence::checksumOf(line);
    packet.bytes = std::move(line);
    pass(std::move(packet));
}

void ReceiverStream::dropLine()
{
    addGarbage(std::exchange(m_line, {}));
}

void ReceiverStream::passText(QByteArray bytes)
{
    ReceiverPacket piece;
    piece.kind = ReceiverPacket::Kind::Text;
    piece.bytes = std::move(bytes);
    pass(std::move(piece));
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
