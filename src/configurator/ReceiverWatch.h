#pragma once

#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>

#include "core/CommandList.h"
#include "receiver/ReceiverAnswer.h"
#include "receiver/ReceiverIdentity.h"
#include "receiver/ReceiverRecognition.h"
#include "receiver/ReceiverState.h"
#include "receiver/ReceiverStream.h"
#include "receiver/SwitchOffProof.h"

namespace Configurator {

// What the receiver check makes of the receiver's bytes as they come: the lines and frames to log,
// each answer beside the command it answers, which receiver it is, its state at a glance, and
// whether a list just sent switched it on or off. Times are milliseconds on a clock that does not
// go back.
class ReceiverWatch final
{
public:
    // A received line or frame as the log shows it, or an answer in words.
    struct Entry
    {
        enum class Kind {
            Received,
            // An answer decoded: accepted (good) or refused.
            Answer,
            // Lines and frames left out of the log: text holds how many.
            Skipped,
        };
        Kind kind = Kind::Received;
        QString text;
        // Received: a line with the launcher's "OK" in it. Answer: the command was accepted.
        bool good = false;
    };

    // Of what comes in at one time, this many lines and frames are logged; the rest are counted.
    static constexpr int EntriesAtOnce = 100;
    // Silence shorter than this is the pause between a receiver's bursts.
    static constexpr qint64 SilenceShownMs = 2000;
    // A receiver that has said nothing by this long after the port opened is asked all the same.
    static constexpr qint64 QueryWaitMs = 1000;

    // The port is open: silence counts from here.
    void opened(qint64 nowMs);
    // A command of a list or typed by hand went out: as stored, and the bytes written for it.
    void commandSent(const QByteArray& stored, const QByteArray& written);
    QList<Entry> take(const QByteArray& bytes, qint64 nowMs);
    // Nothing came for a while: what the stream held back, a line without its end or a frame begun,
    // is passed on as it stands.
    QList<Entry> settle(qint64 nowMs);
    // A list went out whole: from now on the receiver is watched for proof of it.
    void listSent(CommandList list, qint64 nowMs);

    // The queries that ask the receiver who it is, due now: once it has sent something or after a
    // short wait, those for its family as far as it is known; a modem's once it has answered an AT
    // command. Each goes once.
    QList<IdentityQuery> queriesDue(qint64 nowMs);

    ReceiverFamily family() const { return m_recognition.family(); }
    // Who the receiver said it is, once it answered a query.
    const std::optional<ReceiverIdentity>& identity() const { return m_identity.identity(); }
    // "Rozpoznany odbiornik: u-blox", or what the receiver said of itself: "Rozpoznany odbiornik:
    // u-blox NEO-M8N, oprogramowanie SPG 3.01, protokół 18.00".
    QString recognition() const;
    // Messages a second, or for how long nothing came.
    QString rate(qint64 nowMs) const;
    // What the receiver last told, or that it tells nothing now that it has fallen silent.
    QString fix(qint64 nowMs) const;
    QString satellites(qint64 nowMs) const;
    QString lastPosition() const;
    // What the receiver did after the last list: "Odbiornik nadaje.", "Odbiornik ucichł po 2 s.",
    // "Odbiornik nadal nadaje: 12 zdań od wysłania poleceń."; empty before any list.
    QString proof(qint64 nowMs) const;

    int goodSentences() const { return m_goodSentences; }
    int badSentences() const { return m_badSentences; }

private:
    // How long nothing came, once that is long enough to show.
    std::optional<qint64> silentMs(qint64 nowMs) const;

    enum class Watching { Nothing, SwitchedOn, SwitchedOff };

    void takePackets(const QList<ReceiverPacket>& packets, qint64 nowMs, QList<Entry>& entries);
    void answer(const ReceiverPacket& packet, QList<Entry>& entries);

    ReceiverStream m_stream;
    ReceiverRecognition m_recognition;
    IdentityAnswers m_identity;
    bool m_heardAnything = false;
    bool m_asked = false;
    bool m_modemAsked = false;
    ReceiverState m_state;
    AnswerPairing m_pairing;
    SwitchOffProof m_proof;
    Watching m_watching = Watching::Nothing;
    std::optional<qint64> m_openedMs;
    // When the stream last completed a packet.
    qint64 m_lastCompleteMs = 0;
    int m_goodSentences = 0;
    int m_badSentences = 0;
};

} // namespace Configurator
