#include "receiver/NmeaSentence.h"

#include "receiver/SentenceChecksum.h"

namespace NmeaSentence {

namespace {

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
    return checkSentence(line).state;
}

QByteArrayList fields(const QByteArray& sentence)
{
    QByteArray body = sentence.startsWith('$') ? sentence.mid(1) : sentence;
    if (endsWithChecksumDigits(sentence)) {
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
