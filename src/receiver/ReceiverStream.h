#pragma once

#include <vector>

#include <QByteArray>
#include <QList>

#include "receiver/ReceiverPacket.h"

// Takes the receiver's bytes apart into lines, sentences, UBX frames, SiRF binary frames and
// garbage, whatever the pieces the port hands them over in: the same bytes give the same packets in
// one piece or in many. A frame is taken only when its checksum (and for SiRF its end) is right;
// otherwise its first byte is garbage and the stream looks on from the next one, so a frame inside
// a false one is still found. A "$" begins a sentence wherever it stands in text, as gpsd's lexer has
// it: what came before it on the line (a sentence cut short, a stray character) is passed on as text.
// Binary bytes are never passed on as text: a line they break into is garbage, the text after them
// is garbage up to the line's end or its next "$", and a "$" among them begins a sentence only when
// a sentence's address follows it and the line ends in text.
//
// Bounded under any input: it holds a partial line (less than LongestLine), garbage not yet passed
// on (less than GarbageChunk) and the bytes from the start of a frame that needs more (less than the
// longest UBX frame, 65543 bytes). Runs of text and of binary bytes are taken whole; each byte is
// looked at once as text and once at most as the start of a frame; a frame's checksum is found from
// running sums, without reading it again.
class ReceiverStream final
{
public:
    // A line longer than this is passed on in pieces of this size, as text.
    static constexpr qsizetype LongestLine = 512;
    // Garbage is passed on in pieces of at most this size.
    static constexpr qsizetype GarbageChunk = 512;
    // SiRF binary payloads are shorter than 1024 bytes.
    static constexpr qsizetype LongestSirfPayload = 1023;
    // The longest UBX frame: sync, class, id, length, 65535 bytes of payload, checksum.
    static constexpr qsizetype LongestUbxFrame = 8 + 65535;

    // The packets these bytes complete, in the order they came.
    QList<ReceiverPacket> feed(const QByteArray& bytes);
    // A frame begun is given up (a garbled length may claim up to 64 KiB): its first byte is garbage
    // and the stream looks on from the next one. For a caller that has seen nothing complete for a
    // while although bytes keep coming.
    QList<ReceiverPacket> giveUpFrame();
    // Everything held is passed on as it stands: a partial line as text, anything else as garbage.
    // For the end of the input, or a pause after which nothing will complete it.
    QList<ReceiverPacket> flush();

    // How many bytes of input the stream holds back.
    qsizetype heldBytes() const;

private:
    enum class Found {
        NoFrame,
        NeedMore,
        Ubx,
        Sirf,
    };

    // Where the line being read stands.
    enum class Line {
        // Begun after a line, a frame or the start: text so far.
        Fresh,
        // Continues a line already passed on in pieces: text, never a sentence.
        Continues,
        // After binary bytes and no "$" since: garbage.
        AfterGarbage,
        // Begun at a "$" right after binary bytes: a sentence if it becomes one, else garbage.
        DollarAfterGarbage,
    };

    void append(QByteArrayView bytes);
    // Takes the held bytes from the first not yet taken on; stops before a frame that needs more.
    // With giveUp, the first such frame is taken for none.
    void scan(bool giveUp);
    // What starts at this held byte, and how long the frame is.
    Found frameAt(qsizetype at, qsizetype* length) const;
    // Whether the whole frame held from there has its checksum (and for SiRF its end) right.
    bool frameChecksRight(qsizetype at, bool ubx, qsizetype payloadLength) const;
    void takeFrame(Found kind, qsizetype length);
    void takeText(QByteArrayView text);
    void takeBinary(QByteArrayView bytes);
    void sentenceBegins();
    void lineEnded();
    // The line so far is no line: garbage.
    void dropLine();
    void passText(QByteArray bytes);
    void addGarbage(QByteArrayView bytes);
    void passGarbage();
    void pass(ReceiverPacket packet);
    void dropTaken();

    // Bytes not yet taken begin at m_taken; m_base counts the bytes dropped before m_held.
    QByteArray m_held;
    qsizetype m_taken = 0;
    qint64 m_base = 0;
    // Running sums before each held byte and after the last: of the bytes (modulo 2^16) and of each
    // byte times its place in the whole input (modulo 2^8). A frame's checksum is a difference.
    std::vector<quint16> m_sums {0};
    std::vector<quint8> m_placeSums {0};
    // The line so far, and where it stands.
    QByteArray m_line;
    Line m_lineState = Line::Fresh;
    QByteArray m_garbage;
    QList<ReceiverPacket> m_packets;
};
