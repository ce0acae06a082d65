#pragma once

#include <QByteArray>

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

// The sentence ending in the "*hh" that checkSentence expects of it: wrong digits replaced, missing
// ones added in place of whatever followed the first "*". Any other text comes back unchanged.
QByteArray withCorrectChecksum(const QByteArray& text);
