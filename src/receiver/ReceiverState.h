#pragma once

#include <array>
#include <optional>

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QPair>
#include <QTime>

#include "receiver/ReceiverPacket.h"

// The receiver's state at a glance, from the packets it sent and when each came: how many messages
// a second, the fix, the satellites used and in view, the time of the last position; and, to prove
// a switch-off, what came after a mark. Times are milliseconds on any clock that does not go back.
class ReceiverState final
{
public:
    enum class Fix {
        // Nothing has told yet.
        Unknown,
        None,
        // A position, its dimension not told (GGA and RMC do not say).
        Position,
        TwoD,
        ThreeD,
        // The time alone, no position: a timing receiver at its known place.
        TimeOnly,
    };

    ReceiverState();

    void take(const ReceiverPacket& packet, qint64 nowMs);
    // Bytes came, complete packets or not: the silence ends.
    void bytesArrived(qint64 nowMs);

    // Sentences and binary messages that came in the last second (counted in tenths of a second).
    int messagesPerSecond(qint64 nowMs) const;
    Fix fix() const { return m_fix; }
    std::optional<int> satellitesUsed() const { return m_used; }
    std::optional<int> satellitesInView() const;
    // UTC of the last position, as the receiver gave it.
    std::optional<QTime> lastPositionTime() const { return m_positionTime; }

    // When anything last came; nothing when nothing came yet.
    std::optional<qint64> lastArrivalMs() const { return m_lastArrivalMs; }
    // How long nothing came; nothing when nothing came yet.
    std::optional<qint64> silentMs(qint64 nowMs) const;

    // From now on, sentences and binary messages are counted (the commands have gone out).
    void mark(qint64 nowMs);
    std::optional<qint64> markMs() const { return m_markMs; }
    int messagesSinceMark() const { return m_messagesSinceMark; }
    // Of those, the sentences.
    int sentencesSinceMark() const { return m_sentencesSinceMark; }

private:
    static constexpr int RateSlots = 10;
    static constexpr qint64 RateSlotMs = 100;

    void takeSentence(const ReceiverPacket& packet);
    // Each with at least the fields it reads.
    void takeGga(const QByteArrayList& fields);
    void takeGsa(const QByteArrayList& fields);
    void takeGsv(const QByteArray& talker, const QByteArrayList& fields);
    void takeRmc(const QByteArrayList& fields);
    void takeUbx(const ReceiverPacket& packet);
    void takeNavFix(const ReceiverPacket& packet);
    // As NAV-PVT, NAV-SOL and NAV-STATUS give it, with the fix OK.
    void fixTypeTold(int fixType);
    void positionAt(const QByteArray& utc);
    void fixTold(bool position);

    // Each slot counts the messages of one tenth of a second: which tenth, how many.
    std::array<qint64, RateSlots> m_slotIndex {};
    std::array<int, RateSlots> m_slotCount {};
    Fix m_fix = Fix::Unknown;
    std::optional<int> m_used;
    bool m_usedFromGga = false;
    // Satellites in view, each talker's (GP, GL, GA, ...) last count.
    QList<QPair<QByteArray, int>> m_inView;
    // Satellites in view as the last UBX message that counts them told.
    std::optional<int> m_ubxInView;
    std::optional<QTime> m_positionTime;
    std::optional<qint64> m_lastArrivalMs;
    std::optional<qint64> m_markMs;
    int m_messagesSinceMark = 0;
    int m_sentencesSinceMark = 0;
};
