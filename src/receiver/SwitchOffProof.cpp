#include "receiver/SwitchOffProof.h"

#include <algorithm>

void SwitchOffProof::listSent(qint64 nowMs)
{
    m_sentMs = nowMs;
}

void SwitchOffProof::bytesArrived(qint64 nowMs)
{
    m_lastMs = nowMs;
}

SwitchOffProof::Verdict SwitchOffProof::verdict(qint64 nowMs) const
{
    if (!m_sentMs) {
        return Verdict::Pending;
    }
    const qint64 last = std::max(*m_sentMs, m_lastMs.value_or(*m_sentMs));
    if (nowMs - last >= QuietMs) {
        return Verdict::Quiet;
    }
    return nowMs - *m_sentMs >= QuietMs ? Verdict::StillSending : Verdict::Pending;
}

bool SwitchOffProof::isSettled(qint64 nowMs) const
{
    const Verdict now = verdict(nowMs);
    return now == Verdict::Quiet || (now == Verdict::StillSending && nowMs - *m_sentMs >= LongestMs);
}

qint64 SwitchOffProof::quietAfterSeconds(qint64 nowMs) const
{
    const qint64 sent = m_sentMs.value_or(nowMs);
    const qint64 last = std::max(sent, m_lastMs.value_or(sent));
    return (last - sent + 999) / 1000;
}
