#include "support/StandInReceiver.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "receiver/RecordedReceiver.h"

namespace {

// Each piece of the recorded output goes out after this pause: faster than the receivers did, so the
// checks need not wait.
constexpr int PiecePeriodMs = 200;
constexpr int LinesPerPiece = 8;
constexpr int BytesPerPiece = 512;

// u-blox's power-up banner (u-blox ZED-F9P Interface Description UBX-18010854 R04, 4.2.15 TXT).
const QByteArray UbloxBanner = QByteArrayLiteral("$GPTXT,01,01,02,u-blox ag - www.u-blox.com*50\r\n");

QList<QByteArray> linePieces(const QByteArray& output)
{
    QList<QByteArray> pieces;
    QByteArray piece;
    int lines = 0;
    for (const QByteArray& line : output.split('\n')) {
        if (line.isEmpty()) {
            continue;
        }
        piece += line + '\n';
        if (++lines == LinesPerPiece) {
            pieces.append(std::exchange(piece, {}));
            lines = 0;
        }
    }
    if (!piece.isEmpty()) {
        pieces.append(piece);
    }
    return pieces;
}

QList<QByteArray> bytePieces(const QByteArray& output)
{
    QList<QByteArray> pieces;
    for (qsizetype at = 0; at < output.size(); at += BytesPerPiece) {
        pieces.append(output.mid(at, BytesPerPiece));
    }
    return pieces;
}

// The 8-bit Fletcher checksum over class to payload (ZED-F9P Interface Description R04, 5.4).
QByteArray fletcher(const QByteArray& bytes)
{
    quint8 a = 0;
    quint8 b = 0;
    for (const char c : bytes) {
        a = quint8(a + quint8(c));
        b = quint8(b + a);
    }
    return QByteArray(1, char(a)) + char(b);
}

struct UbxFrame
{
    quint8 messageClass;
    quint8 id;
    QByteArray payload;
};

// The command as one whole UBX frame with a right checksum (ZED-F9P Interface Description R04, 5.2).
std::optional<UbxFrame> ubxFrameOf(const QByteArray& command)
{
    if (command.size() < 8 || quint8(command.at(0)) != 0xB5 || quint8(command.at(1)) != 0x62) {
        return std::nullopt;
    }
    const int length = quint8(command.at(4)) | quint8(command.at(5)) << 8;
    if (command.size() != 8 + length || fletcher(command.mid(2, 4 + length)) != command.right(2)) {
        return std::nullopt;
    }
    return UbxFrame {quint8(command.at(2)), quint8(command.at(3)), command.mid(6, length)};
}

// The ZED-F9P's versions as its recording (gpsd-logs/ublox-zed-f9p-hp.log) keeps them, laid out as
// MON-VER lays them out: swVersion in 30 bytes, hwVersion in 10, each extension in 30, each padded
// with zeros (ZED-F9P Interface Description R04, 5.13.13).
QByteArray zedF9pMonVer()
{
    auto field = [](const QByteArray& text, int size) { return text.leftJustified(size, '\0', true); };
    QByteArray payload = field("EXT CORE 1.00 (94e56e)", 30) + field("00190000", 10);
    for (const char* extension :
         {"ROM BASE 0xDD3FE36C", "FWVER=HPG 1.11", "PROTVER=27.10", "MOD=ZED-F9P", "GPS;GLO;GAL;BDS", "QZSS"}) {
        payload += field(extension, 30);
    }
    const int length = int(payload.size());
    const QByteArray body = QByteArray("\x0A\x04", 2) + char(length & 0xFF) + char(length >> 8) + payload;
    return "\xB5\x62" + body + fletcher(body);
}

// A u-blox receiver acknowledges each CFG message with ACK-ACK naming its class and id
// (ZED-F9P Interface Description R04, 5.8 UBX-ACK, 5.8.1), except CFG-RST, which newer firmware
// never acknowledges (5.9.21). CFG-RST's resetMode, the payload's third byte: 0x08 a controlled
// GNSS stop, 0x09 a controlled GNSS start (5.9.21).
PtyReceiver::Answer ubloxAnswer(PtyReceiver& receiver, const QByteArray& command, bool answersMonVer)
{
    const std::optional<UbxFrame> frame = ubxFrameOf(command);
    // MON-VER polled: the message sent without a payload (ANTARIS 4 System Integration Manual,
    // 4.4.3.4 Polling Mechanism).
    if (answersMonVer && frame && frame->messageClass == 0x0A && frame->id == 0x04 && frame->payload.isEmpty()) {
        return PtyReceiver::text(zedF9pMonVer());
    }
    if (!frame || frame->messageClass != 0x06) {
        return PtyReceiver::none();
    }
    if (frame->id == 0x04) {
        if (frame->payload.size() == 4 && quint8(frame->payload.at(2)) == 0x08) {
            receiver.setSending(false);
        } else if (frame->payload.size() == 4 && quint8(frame->payload.at(2)) == 0x09) {
            receiver.setSending(true);
        }
        return PtyReceiver::none();
    }
    const QByteArray ack = QByteArray("\x05\x01\x02\x00", 4) + char(frame->messageClass) + char(frame->id);
    return PtyReceiver::text("\xB5\x62" + ack + fletcher(ack));
}

// A MediaTek receiver (NMEA Manual based on MediaTek chipset, UBX-13003181 R16): $PMTK000 is
// answered "$PMTK001,0,3" (2.1, 2.2); $PMTK161,0 is answered "$PMTK001,161,3" and the receiver
// stops its output in standby, from which any command or text wakes it (2.11). PMTK605 is answered
// by PMTK705 (GlobalTop PMTK command packet Rev.A08, 605 and 705): the line the IT520U answered with
// in its recording.
PtyReceiver::Answer mediaTekAnswer(PtyReceiver& receiver, const QByteArray& command)
{
    receiver.setSending(true);
    const QByteArray sentence = command.trimmed();
    if (sentence == "$PMTK000*32") {
        return PtyReceiver::text("$PMTK001,0,3*30\r\n");
    }
    if (sentence == "$PMTK605*31") {
        return PtyReceiver::text("$PMTK705,AXN_1.30,0145,Fastrax IT500,*67\r\n");
    }
    if (sentence == "$PMTK161,0*28") {
        receiver.setSending(false);
        return PtyReceiver::text("$PMTK001,161,3*36\r\n");
    }
    return PtyReceiver::none();
}

// A modem's final result to a command line it carried out (Telit HE863 AT Commands Reference
// Guide 80377ST10083a, "Information Responses And Result Codes").
// AT+CGMM is answered with the model on a line of its own before "OK", here the example of Nordic's
// nRF9160 AT Commands (+CGMM set command; 3GPP TS 27.007, 5.2).
PtyReceiver::Answer modemAnswer(const QByteArray& command)
{
    if (command.trimmed().toUpper() == "AT+CGMM") {
        return PtyReceiver::text("nRF9160-SICA\r\nOK\r\n");
    }
    return command.left(2).toUpper() == "AT" ? PtyReceiver::ok() : PtyReceiver::none();
}

// What came before one pause may hold several messages one after another, as a program writes them:
// whole UBX frames by their length field, and lines.
QList<QByteArray> messagesOf(QByteArray bytes)
{
    QList<QByteArray> messages;
    while (!bytes.isEmpty()) {
        qsizetype length = bytes.size();
        if (bytes.size() >= 6 && quint8(bytes.at(0)) == 0xB5 && quint8(bytes.at(1)) == 0x62) {
            length = 8 + (quint8(bytes.at(4)) | quint8(bytes.at(5)) << 8);
        } else {
            const qsizetype end = bytes.indexOf('\n');
            const qsizetype frame = bytes.indexOf("\xB5\x62", 1);
            length = end < 0 ? length : end + 1;
            length = frame > 0 && frame < length ? frame : length;
        }
        length = std::min(length, bytes.size());
        messages.append(bytes.left(length));
        bytes.remove(0, length);
    }
    return messages;
}

PtyReceiver::Answer answerOf(PtyReceiver& receiver, StandIn standIn, const QByteArray& message)
{
    switch (standIn) {
    case StandIn::UbloxBanner:
    case StandIn::UbloxBinary:
        return ubloxAnswer(receiver, message, false);
    case StandIn::UbloxZedF9p:
        return ubloxAnswer(receiver, message, true);
    case StandIn::MediaTek:
        return mediaTekAnswer(receiver, message);
    case StandIn::Modem:
        break;
    }
    return modemAnswer(message);
}

} // namespace

QList<QByteArray> standInOutput(StandIn standIn)
{
    switch (standIn) {
    case StandIn::UbloxBanner:
        return linePieces(recordedOutput(QStringLiteral("ublox-lea-4h.log")));
    case StandIn::UbloxBinary:
        return bytePieces(recordedOutput(QStringLiteral("ublox-neo-m8t-s.log")));
    case StandIn::UbloxZedF9p:
        return bytePieces(recordedOutput(QStringLiteral("../gpsd-logs/ublox-zed-f9p-hp.log")));
    case StandIn::MediaTek:
        return linePieces(recordedOutput(QStringLiteral("mtk-3329.log")));
    case StandIn::Modem:
        break;
    }
    return {};
}

void playStandIn(PtyReceiver& receiver, StandIn standIn)
{
    // Binary commands have no line ending: a command is what comes before a pause.
    receiver.setTerminator({});
    const QList<QByteArray> output = standInOutput(standIn);
    if (!output.isEmpty()) {
        receiver.setUnasked(output, PiecePeriodMs, standIn == StandIn::UbloxBanner ? UbloxBanner : QByteArray());
    }
    receiver.setAnswerer([&receiver, standIn](const QByteArray& command) {
        QByteArray answer;
        for (const QByteArray& message : messagesOf(command)) {
            answer += answerOf(receiver, standIn, message).bytes;
        }
        return PtyReceiver::text(answer);
    });
}
