// Any bytes from a receiver, in any pieces: the stream gives the same packets as from one piece,
// each packet is what its kind says (lines of text only, frames whose checksums hold), no byte is
// lost or made up, what it holds stays bounded, and the decoders behind it take every packet.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QByteArray>
#include <QList>

#include <fuzzer/FuzzedDataProvider.h>

#include "receiver/NmeaSentence.h"
#include "receiver/ReceiverAnswer.h"
#include "receiver/ReceiverPacket.h"
#include "receiver/ReceiverRecognition.h"
#include "receiver/ReceiverState.h"
#include "receiver/ReceiverStream.h"
#include "receiver/UbxMessages.h"

namespace {

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "%s\n", what);
        std::abort();
    }
}

bool isText(const QByteArray& bytes)
{
    for (const char c : bytes) {
        const auto byte = quint8(c);
        if (!((byte >= 0x20 && byte <= 0x7E) || byte == '\t' || byte == '\r')) {
            return false;
        }
    }
    return true;
}

void checkPacket(const ReceiverPacket& packet)
{
    const QByteArray& bytes = packet.bytes;
    switch (packet.kind) {
    case ReceiverPacket::Kind::Text:
        check(isText(bytes) && bytes.size() <= ReceiverStream::LongestLine, "text that is no text");
        break;
    case ReceiverPacket::Kind::NmeaSentence:
        check(isText(bytes) && bytes.startsWith('$') && bytes.size() < ReceiverStream::LongestLine,
              "a sentence that is no line");
        check(packet.checksum == NmeaSentence::checksumOf(bytes), "a sentence's checksum told wrong");
        break;
    case ReceiverPacket::Kind::Ubx:
        check(bytes.size() == 8 + packet.payload.size() && quint8(bytes.at(0)) == 0xB5 && quint8(bytes.at(1)) == 0x62
                  && quint8(bytes.at(2)) == packet.ubxClass && quint8(bytes.at(3)) == packet.ubxId
                  && (quint8(bytes.at(4)) | (quint8(bytes.at(5)) << 8)) == packet.payload.size()
                  && bytes.mid(6, packet.payload.size()) == packet.payload,
              "a UBX frame badly cut");
        check(UbxMessages::checksum(bytes.mid(2, bytes.size() - 4)) == bytes.right(2),
              "a UBX frame with a wrong checksum");
        break;
    case ReceiverPacket::Kind::SirfBinary: {
        check(bytes.size() == 8 + packet.payload.size() && bytes.startsWith("\xA0\xA2") && bytes.endsWith("\xB0\xB3")
                  && !packet.payload.isEmpty() && packet.payload.size() <= ReceiverStream::LongestSirfPayload,
              "a SiRF frame badly cut");
        int sum = 0;
        for (const char c : packet.payload) {
            sum += quint8(c);
        }
        const int told = (quint8(bytes.at(bytes.size() - 4)) << 8) | quint8(bytes.at(bytes.size() - 3));
        check((sum & 0x7FFF) == told, "a SiRF frame with a wrong checksum");
        break;
    }
    case ReceiverPacket::Kind::Garbage:
        check(!bytes.isEmpty() && bytes.size() <= ReceiverStream::GarbageChunk, "garbage too long or empty");
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    // Taken from the end, so that a recording as a seed is fed from its first byte.
    const auto seed = input.ConsumeIntegral<uint32_t>();
    const auto command = input.ConsumeIntegralInRange<int>(0, 3);
    const std::vector<uint8_t> rest = input.ConsumeRemainingBytes<uint8_t>();
    const QByteArray bytes(reinterpret_cast<const char*>(rest.data()), qsizetype(rest.size()));

    ReceiverStream whole;
    QList<ReceiverPacket> expected = whole.feed(bytes);
    expected += whole.flush();

    ReceiverStream pieces;
    QList<ReceiverPacket> packets;
    uint32_t random = seed | 1;
    for (qsizetype at = 0; at < bytes.size();) {
        random = random * 1103515245u + 12345u;
        const qsizetype piece = 1 + qsizetype((random >> 16) % 300);
        packets += pieces.feed(bytes.mid(at, piece));
        check(pieces.heldBytes()
                  < ReceiverStream::LongestUbxFrame + ReceiverStream::LongestLine + ReceiverStream::GarbageChunk,
              "more held than the bound");
        at += piece;
    }
    packets += pieces.flush();
    check(packets == expected, "pieces gave other packets than the whole");
    check(pieces.heldBytes() == 0, "something held after the flush");

    // Every byte in one packet: a line lost its "\n" and perhaps a "\r".
    qsizetype taken = 0;
    qsizetype lines = 0;
    for (const ReceiverPacket& packet : packets) {
        checkPacket(packet);
        taken += packet.bytes.size();
        lines += packet.kind == ReceiverPacket::Kind::Text || packet.kind == ReceiverPacket::Kind::NmeaSentence ? 1 : 0;
    }
    check(taken <= bytes.size() && bytes.size() <= taken + 2 * lines, "bytes lost or made up");

    // A frame given up midway leaves the stream sound.
    ReceiverStream givingUp;
    givingUp.feed(bytes.left(bytes.size() / 2));
    for (const ReceiverPacket& packet :
         givingUp.giveUpFrame() + givingUp.feed(bytes.mid(bytes.size() / 2)) + givingUp.flush()) {
        checkPacket(packet);
    }

    static const QByteArray Commands[] = {
        QByteArray::fromHex("B56206040400000008001674"),
        QByteArrayLiteral("$PMTK161,0*28"),
        QByteArrayLiteral("AT+QGPSEND"),
        QByteArray(),
    };
    ReceiverRecognition recognition;
    recognition.commandSent(Commands[command]);
    ReceiverState state;
    qint64 now = 0;
    for (const ReceiverPacket& packet : packets) {
        recognition.take(packet);
        const ReceiverAnswer answer = decodeAnswer(packet);
        check(answer.kind == ReceiverAnswer::Kind::None || !answer.text().isEmpty(), "an answer without words");
        answer.answers(Commands[command]);
        logText(packet);
        now += 37;
        state.take(packet, now);
        check(state.messagesPerSecond(now) >= 0, "a negative rate");
        const std::optional<int> used = state.satellitesUsed();
        check(!used || (*used >= 0 && *used <= 999), "satellites used out of range");
    }
    recognitionText(recognition.family());
    return 0;
}
