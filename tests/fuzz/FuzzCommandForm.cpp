// Any bytes as a stored command: reading it never crashes nor reads outside a buffer, and what it
// reads as keeps the promises the senders rely on. Any bytes as a sentence: putting its checksum
// right gives a sentence whose checksum is right.

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <QByteArray>

#include "receiver/CommandForm.h"
#include "receiver/SentenceChecksum.h"

namespace {

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "%s\n", what);
        std::abort();
    }
}

bool startsWithKeyword(const QByteArray& stored, const char* keyword)
{
    const QByteArray word = QByteArray(keyword) + ' ';
    return stored.size() >= word.size() && stored.first(word.size()).toUpper() == word;
}

void checkUbxFrame(const QByteArray& frame)
{
    check(frame.size() >= 8 && frame.startsWith("\xB5\x62"), "a frame without its sync bytes");
    const int length = static_cast<quint8>(frame.at(4)) | static_cast<quint8>(frame.at(5)) << 8;
    check(frame.size() == length + 8, "a frame whose length field is wrong");
    quint8 a = 0;
    quint8 b = 0;
    for (qsizetype i = 2; i < frame.size() - 2; ++i) {
        a += static_cast<quint8>(frame.at(i));
        b += a;
    }
    check(static_cast<quint8>(frame.at(frame.size() - 2)) == a && static_cast<quint8>(frame.back()) == b,
          "a frame whose checksum is wrong");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray stored(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const ReceiverCommand command = parseCommand(stored);
    const bool keyword
        = startsWithKeyword(stored, "!HEX") || startsWithKeyword(stored, "!UBX") || startsWithKeyword(stored, "!WAIT");

    switch (command.kind) {
    case ReceiverCommand::Kind::Text:
        check(!keyword, "a form read as text");
        check(stored.size() <= MaxCommandLength, "a command too long to be read sent as text");
        check(command.bytes == stored, "text that is not the stored command");
        break;
    case ReceiverCommand::Kind::Bytes:
        check(keyword && !startsWithKeyword(stored, "!WAIT"), "bytes from no byte form");
        if (startsWithKeyword(stored, "!UBX")) {
            checkUbxFrame(command.bytes);
        } else {
            // Every digit after the keyword makes half a byte, and nothing else makes any.
            const qsizetype digits = std::count_if(stored.cbegin() + 5, stored.cend(), [](char c) {
                return std::isxdigit(static_cast<unsigned char>(c)) != 0;
            });
            check(command.bytes.size() * 2 == digits, "bytes that are not the digits written");
        }
        break;
    case ReceiverCommand::Kind::Wait:
        check(startsWithKeyword(stored, "!WAIT"), "a wait from no wait form");
        check(command.waitMs >= 0 && command.waitMs <= MaxWaitMs, "a wait out of range");
        break;
    case ReceiverCommand::Kind::Invalid:
        check(keyword || stored.size() > MaxCommandLength, "text read as a broken form");
        check(!command.problem.isEmpty() && command.bytes.isEmpty(), "a broken form without its reason");
        break;
    }
    check(command.kind == ReceiverCommand::Kind::Invalid || command.problem.isEmpty(), "a reason for a good form");

    const QByteArray corrected = withCorrectChecksum(stored);
    if (stored.startsWith('$')) {
        check(checkSentence(corrected).state == SentenceChecksum::State::Good, "a checksum put right that is wrong");
    } else {
        check(corrected == stored, "text that is no sentence changed");
    }
    return 0;
}
