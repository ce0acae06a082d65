#include "receiver/NmeaSentence.h"

#include "receiver/SentenceChecksum.h"

namespace NmeaSentence {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

bool hasChecksumDigits(const QByteArray& line)
{
    const qsizetype star = line.size() - 3;
    return star >= 1 && line.at(star) == '*' && hexValue(line.at(star + 1)) >= 0 && hexValue(line.at(star + 2)) >= 0;
}

// Proprietary addresses begin with "P" (NMEA 0183's rule); every other address is a talker's two
// letters and the sentence type.
bool isProprietary(const QByteArray& address)
{
    return address.startsWith('P');
}

} // namespace

ReceiverPacket::Checksum checksumOf(const QByteArray& line)
{
    // The configurator's editors and its check judge a sentence's checksum by one rule.
    switch (checkSentence(line).state) {
    case SentenceChecksum::State::NotASentence:
        return ReceiverPacket::Checksum::NotASentence;
    case SentenceChecksum::State::Good:
        return ReceiverPacket::Checksum::Good;
    case SentenceChecksum::State::Missing:
        return ReceiverPacket::Checksum::Missing;
    case SentenceChecksum::State::Wrong:
        break;
    }
    return ReceiverPacket::Checksum::Wrong;
}

QByteArrayList fields(const QByteArray& sentence)
{
    QByteArray body = sentence.startsWith('$') ? sentence.mid(1) : sentence;
    if (hasChecksumDigits(sentence)) {
        body.chop(3);
    }
    return body.split(',');
}

QByteArray type(const QByteArray& address)
{
    if (isProprietary(address) || address.size() != 5) {
        return address;
    }
    return address.right(3);
}

QByteArray talker(const QByteArray& address)
{
    if (isProprietary(address) || address.size() != 5) {
        return {};
    }
    return address.left(2);
}

} // namespace NmeaSentence
