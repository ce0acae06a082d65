#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include "receiver/ReceiverPacket.h"

// A receiver's answer to a command, taken from what it sent.
struct ReceiverAnswer
{
    enum class Kind {
        None,
        // UBX ACK-ACK and ACK-NAK, naming the message they answer.
        UbxAcknowledged,
        UbxNotAcknowledged,
        // "$PMTK001,<command>,<flag>".
        MediaTekAcknowledgement,
        // An AT command's final result: "OK", or "ERROR" and "+CME ERROR: ...".
        AtOk,
        AtError,
    };
    // MediaTek's flag (Fastrax NMEA Manual based on MediaTek chipset FTX-HW-13002-A, 2.2 "PMTK001
    // ACK"; GlobalTop PMTK command packet A08, "Packet Type: 001 PMTK_ACK").
    enum class MediaTekFlag {
        InvalidCommand = 0, // "Invalid command / packet"
        Unsupported = 1, // "Unsupported command / packet type"
        Failed = 2, // "Valid command / packet, but action failed"
        Done = 3, // "Valid command / packet, and action succeeded"
    };

    Kind kind = Kind::None;
    // UBX: the class and id of the message answered.
    quint8 ubxClass = 0;
    quint8 ubxId = 0;
    // MediaTek: the number of the command answered ("161" of "$PMTK161") and the flag.
    int mediaTekCommand = -1;
    MediaTekFlag mediaTekFlag = MediaTekFlag::InvalidCommand;
    // AT: the final result line as it came.
    QByteArray atResult;

    // Whether this answers the command that went out: the bytes written, a UBX frame, a "$PMTK"
    // sentence or an AT command (a line ending after them is no matter).
    bool answers(const QByteArray& command) const;
    // Whether the receiver took the command: UBX ACK-ACK, MediaTek's "action succeeded", an AT "OK".
    bool accepted() const;

    // The answer in words for the log: "UBX CFG-RST: przyjęte", "UBX 06 3D: odrzucone", "PMTK604:
    // nieobsługiwane"; an AT command's result line as it came ("OK", "+CME ERROR: 505").
    QString text() const;
};

ReceiverAnswer decodeAnswer(const ReceiverPacket& packet);

// A modem's final result line: "OK", "ERROR", "+CME ERROR: <err>" or "+CMS ERROR: <err>".
bool isFinalResult(const ReceiverPacket& packet);

// Whether the command is an AT command, answered by a final result.
bool isAtCommand(const QByteArray& command);

// MediaTek's flag in words: "nieprawidłowe polecenie", "nieobsługiwane", "poprawne, ale nie
// wykonane", "wykonane".
QString mediaTekFlagText(ReceiverAnswer::MediaTekFlag flag);

// Pairs the receiver's answers with the command just sent: an answer goes with that command only, and
// once, so a late answer to an earlier command is credited to no later one.
class AnswerPairing final
{
public:
    // A command went out: as stored, and the bytes written for it (none for a pause, which waits for
    // no answer and leaves the command before it unanswered).
    void commandSent(const QByteArray& stored, const QByteArray& written);
    // The command the answer answers, as stored, taken off so that no second answer is paired with it;
    // nothing when it answers none.
    std::optional<QByteArray> pair(const ReceiverAnswer& answer);

private:
    struct Sent
    {
        QByteArray stored;
        QByteArray written;
    };
    std::optional<Sent> m_last;
};

// Whether a reply read after a command holds an acknowledgement that the receiver took that command:
// UBX ACK-ACK for the message written, "$PMTK001,<command>,3" for the sentence written.
bool acknowledges(const QByteArray& reply, const QByteArray& written);
