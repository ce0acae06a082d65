#include "receiver/SentenceChecksum.h"

using namespace Qt::StringLiterals;

namespace {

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

bool endsWithChecksumDigits(QByteArrayView text)
{
    const qsizetype star = text.size() - 3;
    return star >= 1 && text.at(star) == '*' && hexDigitValue(text.at(star + 1)) >= 0
        && hexDigitValue(text.at(star + 2)) >= 0;
}

SentenceChecksum checkSentence(const QByteArray& text)
{
    SentenceChecksum result;
    if (!text.startsWith('$')) {
        return result;
    }
    const qsizetype star = text.size() - 3;
    if (!endsWithChecksumDigits(text)) {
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

QString checksumProblemText(const SentenceChecksum& sum, const QString& command)
{
    const QString subject = command.isEmpty() ? u"Polecenie"_s : u"Polecenie „%1”"_s.arg(command);
    const QString expected = QString::fromLatin1(sum.expected);
    switch (sum.state) {
    case SentenceChecksum::State::Missing:
        return u"%1 nie ma sumy kontrolnej: powinno kończyć się na „*%2”."_s.arg(subject, expected);
    case SentenceChecksum::State::Wrong:
        return u"%1 ma błędną sumę kontrolną „*%2”: prawidłowa to „*%3”."_s.arg(
            subject, QString::fromLatin1(sum.found), expected);
    case SentenceChecksum::State::NotASentence:
    case SentenceChecksum::State::Good:
        break;
    }
    return QString();
}
