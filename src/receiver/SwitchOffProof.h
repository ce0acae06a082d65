#pragma once

#include <optional>

#include <QtGlobal>

// Whether the receiver went quiet after a list that switches it off, judged from when its bytes came:
// nothing for QuietMs after the list proves it quiet; bytes still coming by then say it still sends.
// Both programs judge by it: the launcher at its end, the configurator's check after "Wyłącz
// odbiornik". Times are milliseconds on a clock that does not go back.
class SwitchOffProof final
{
public:
    enum class Verdict {
        // Nothing to tell yet: no list went out, or the receiver may still be going quiet.
        Pending,
        Quiet,
        StillSending,
    };

    // This long without a byte after the list proves the receiver quiet.
    static constexpr qint64 QuietMs = 3000;
    // A receiver that has not been quiet for QuietMs this long after the list is taken to go on
    // sending: nobody waits longer for it.
    static constexpr qint64 LongestMs = 10000;

    // The list went out whole: what comes from now on tells of it.
    void listSent(qint64 nowMs);
    void bytesArrived(qint64 nowMs);

    // As it stands now: quiet after QuietMs without a byte; still sending when bytes came within the
    // last QuietMs and the list went out at least QuietMs ago (a receiver may still go quiet later).
    Verdict verdict(qint64 nowMs) const;
    // Whether the verdict is the last word: quiet, or still sending LongestMs after the list.
    bool isSettled(qint64 nowMs) const;
    // Quiet: whole seconds from the list to its last byte, a part of one counted as one.
    qint64 quietAfterSeconds(qint64 nowMs) const;

private:
    std::optional<qint64> m_sentMs;
    std::optional<qint64> m_lastMs;
};
