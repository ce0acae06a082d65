#pragma once

#include <QByteArray>
#include <QString>

// The checksum of a sentence that begins with "$": the two hexadecimal digits after "*" are the
// exclusive-or of every character between "$" and "*".
struct SentenceChecksum
{
    enum class State {
        NotASentence, // the text does not begin with "$"
        Good,
        Missing, // no "*" followed by two hexadecimal digits at the end
        Wrong,
    };
    State state = State::NotASentence;
    // The two capital digits the sentence should end with, after "*".
    QByteArray expected;
    // Wrong: the digits found.
    QByteArray found;
};

SentenceChecksum checkSentence(const QByteArray& text);

// Whether the text ends in "*" and two hexadecimal digits, after at least one other character.
bool endsWithChecksumDigits(QByteArrayView text);

// What is wrong with the checksum, said of the command (its text, shown in quotes, or when empty
// just "Polecenie"): "Polecenie nie ma sumy kontrolnej: powinno kończyć się na „*47”.", "Polecenie
// „$PX*00” ma błędną sumę kontrolną „*00”: prawidłowa to „*58”."; empty when nothing is.
QString checksumProblemText(const SentenceChecksum& sum, const QString& command = QString());

// The value of a hexadecimal digit, either case; -1 for any other character.
constexpr int hexDigitValue(char c)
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

// The sentence ending in the "*hh" that checkSentence expects of it: wrong digits replaced, missing
// ones added in place of whatever followed the first "*". Any other text comes back unchanged.
QByteArray withCorrectChecksum(const QByteArray& text);
