#pragma once

#include <QByteArray>

namespace Configurator {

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

} // namespace Configurator
