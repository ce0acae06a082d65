#include "receiver/SentenceChecksum.h"

namespace {

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

QByteArray checksumOf(QByteArrayView body)
{
    quint8 sum = 0;
    for (const char c : body) {
        sum ^= quint8(c);
    }
    static constexpr char Digits[] = "0123456789ABCDEF";
    const char text[2] = {Digits[sum >> 4], Digits[sum & 0xF]};
    return QByteArray(text, 2);
}

} // namespace

SentenceChecksum checkSentence(const QByteArray& text)
{
    SentenceChecksum result;
    if (!text.startsWith('$')) {
        return result;
    }
    const qsizetype star = text.size() - 3;
    const bool hasDigits
        = star >= 1 && text.at(star) == '*' && isHexDigit(text.at(star + 1)) && isHexDigit(text.at(star + 2));
    if (!hasDigits) {
        // Whatever stands after a "*" is not a checksum; the sum covers what precedes it.
        const qsizetype cut = text.indexOf('*');
        result.state = SentenceChecksum::State::Missing;
        result.expected = checksumOf(QByteArrayView(text).sliced(1, (cut < 0 ? text.size() : cut) - 1));
        return result;
    }
    result.expected = checksumOf(QByteArrayView(text).sliced(1, star - 1));
    result.found = text.mid(star + 1);
    result.state = result.found.compare(result.expected, Qt::CaseInsensitive) == 0 ? SentenceChecksum::State::Good
                                                                                   : SentenceChecksum::State::Wrong;
    return result;
}

QByteArray withCorrectChecksum(const QByteArray& text)
{
    const SentenceChecksum sum = checkSentence(text);
    switch (sum.state) {
    case SentenceChecksum::State::NotASentence:
    case SentenceChecksum::State::Good:
        return text;
    case SentenceChecksum::State::Wrong:
        return text.left(text.size() - 2) + sum.expected;
    case SentenceChecksum::State::Missing:
        break;
    }
    const qsizetype cut = text.indexOf('*');
    return (cut < 0 ? text : text.left(cut)) + '*' + sum.expected;
}
