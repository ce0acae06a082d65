#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "core/CommandList.h"

// One stored command as it goes to the receiver. The stored text stays as written whatever it reads
// as; only what is sent follows from it.
//
//   !HEX b5 62 06      those bytes; blanks (space, tab) between bytes are optional
//   !UBX 06 04 00 00 08 00
//   !UBX CFG-RST 00 00 08 00
//                      a whole UBX frame of class, id and payload: sync bytes, length and checksum
//                      added; a u-blox message name may stand for class and id
//   !WAIT 500          a pause in milliseconds, 0 to 60000: nothing written, nothing read
//
// The keyword counts in any letter case when a space follows it; anything else, also "!HEX" alone,
// a keyword followed by a tab, or other text beginning with "!", is text. A command of more than
// MaxCommandLength bytes cannot be read, whatever its form.
struct ReceiverCommand
{
    enum class Kind {
        Text, // sent as stored, followed by the line ending
        Bytes, // sent as they are, no line ending
        Wait,
        Invalid, // nothing of it is sent
    };
    Kind kind = Kind::Text;
    // Text: the stored text unchanged; Bytes: exactly what goes out.
    QByteArray bytes;
    int waitMs = 0;
    // Invalid: what is wrong, in a few words a user understands.
    QString problem;
};

constexpr int MaxWaitMs = 60000;
// The longest command a read of the settings file gives whole (a buffer of 2048 characters,
// terminator included, on Windows). A longer one would go out cut: it is not sent at all.
constexpr qsizetype MaxCommandLength = 2047;
constexpr int MaxUbxPayload = 65535;

ReceiverCommand parseCommand(const QByteArray& stored);
// A command typed to go out at once and never stored: its form alone, however long it is.
ReceiverCommand parseTypedCommand(const QByteArray& typed);

// What the user is told of a command that cannot be read: the list named as the configurator's
// window names it, the command's number counted from 1, and the problem.
QString commandProblemText(CommandList list, int number, const QString& problem);
// The same of several commands of a list, in at most `limit` characters: their numbers (as many as
// fit) and the first one's problem.
QString commandsProblemText(CommandList list, const QList<int>& numbers, const QString& firstProblem, qsizetype limit);

// B5 62, class, id, the payload's length little-endian, the payload and the 8-bit Fletcher checksum
// over class to payload. The payload holds at most MaxUbxPayload bytes.
QByteArray ubxFrame(quint8 messageClass, quint8 id, const QByteArray& payload);
