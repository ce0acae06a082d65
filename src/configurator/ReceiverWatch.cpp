#include "configurator/ReceiverWatch.h"

#include <algorithm>

#include "receiver/ReceiverAnswer.h"
#include "receiver/ReceiverExchange.h"
#include "settings/TextCodec.h"

using namespace Qt::StringLiterals;

namespace Configurator {

namespace {

// A line without its end, or a frame begun, is given up when nothing more came for this long; a
// frame begun is also given up when bytes keep coming and nothing completes for this long (a
// garbled length may claim 64 KiB).
constexpr qint64 SettleMs = 1000;
// What the receiver told of its fix and satellites is old news once it has fallen silent.
const QString SilentText = u"nie wiadomo (brak danych)"_s;

QString orUnknown(const std::optional<int>& value)
{
    return value ? QString::number(*value) : u"?"_s;
}

} // namespace

void ReceiverWatch::opened(qint64 nowMs)
{
    m_openedMs = nowMs;
    m_lastCompleteMs = nowMs;
}

void ReceiverWatch::commandSent(const QByteArray& stored, const QByteArray& written)
{
    m_recognition.commandSent(stored);
    m_pairing.commandSent(stored, written);
}

QList<ReceiverWatch::Entry> ReceiverWatch::take(const QByteArray& bytes, qint64 nowMs)
{
    QList<Entry> entries;
    if (bytes.isEmpty()) {
        return entries;
    }
    m_state.bytesArrived(nowMs);
    m_proof.bytesArrived(nowMs);
    QList<ReceiverPacket> packets = m_stream.feed(bytes);
    if (!packets.isEmpty()) {
        m_lastCompleteMs = nowMs;
    } else if (nowMs - m_lastCompleteMs >= SettleMs) {
        packets = m_stream.giveUpFrame();
        m_lastCompleteMs = nowMs;
    }
    takePackets(packets, nowMs, entries);
    return entries;
}

QList<ReceiverWatch::Entry> ReceiverWatch::settle(qint64 nowMs)
{
    QList<Entry> entries;
    const std::optional<qint64> last = m_state.lastArrivalMs();
    if (!last || nowMs - *last < SettleMs || m_stream.heldBytes() == 0) {
        return entries;
    }
    // What the stream held came when the last bytes did.
    takePackets(m_stream.flush(), *last, entries);
    return entries;
}

void ReceiverWatch::takePackets(const QList<ReceiverPacket>& packets, qint64 nowMs, QList<Entry>& entries)
{
    int logged = 0;
    for (const ReceiverPacket& packet : packets) {
        m_recognition.take(packet);
        m_identity.take(packet);
        m_heardAnything = m_heardAnything || !packet.bytes.isEmpty();
        m_state.take(packet, nowMs);
        const bool text
            = packet.kind == ReceiverPacket::Kind::Text || packet.kind == ReceiverPacket::Kind::NmeaSentence;
        if (packet.kind == ReceiverPacket::Kind::NmeaSentence) {
            ++(packet.checksum == ReceiverPacket::Checksum::Good ? m_goodSentences : m_badSentences);
        }
        // An empty line has nothing to show.
        if (packet.bytes.isEmpty()) {
            continue;
        }
        if (logged++ < EntriesAtOnce) {
            entries.append({Entry::Kind::Received, logText(packet), text && isAnswered(packet.bytes)});
        }
        answer(packet, entries);
    }
    if (logged > EntriesAtOnce) {
        entries.append({Entry::Kind::Skipped, QString::number(logged - EntriesAtOnce)});
    }
}

void ReceiverWatch::answer(const ReceiverPacket& packet, QList<Entry>& entries)
{
    const ReceiverAnswer decoded = decodeAnswer(packet);
    if (decoded.kind == ReceiverAnswer::Kind::None) {
        return;
    }
    QString text = decoded.text();
    if (const std::optional<QByteArray> command = m_pairing.pair(decoded)) {
        text += u" (odpowiedź na „%1”)"_s.arg(textFromBytes(*command));
    }
    entries.append({Entry::Kind::Answer, text, decoded.accepted()});
}

void ReceiverWatch::listSent(CommandList list, qint64 nowMs)
{
    m_state.mark(nowMs);
    m_watching = switchesOff(list) ? Watching::SwitchedOff : Watching::SwitchedOn;
    m_proof.listSent(nowMs);
}

QList<IdentityQuery> ReceiverWatch::queriesDue(qint64 nowMs)
{
    QList<IdentityQuery> due;
    const ReceiverFamily family = m_recognition.family();
    if (!m_openedMs) {
        return due;
    }
    if (family == ReceiverFamily::Modem) {
        // The modem has answered an AT command by now: it takes one more.
        if (!m_modemAsked) {
            m_modemAsked = true;
            m_asked = true;
            due = identityQueries(family);
        }
    } else if (!m_asked && (m_heardAnything || nowMs - *m_openedMs >= QueryWaitMs)) {
        m_asked = true;
        due = identityQueries(family);
    }
    for (const IdentityQuery& query : std::as_const(due)) {
        m_identity.querySent(query);
    }
    return due;
}

QString ReceiverWatch::recognition() const
{
    if (const std::optional<ReceiverIdentity>& identity = m_identity.identity()) {
        return u"Rozpoznany odbiornik: "_s + identity->text();
    }
    return recognitionText(m_recognition.family());
}

std::optional<qint64> ReceiverWatch::silentMs(qint64 nowMs) const
{
    const std::optional<qint64> since = m_state.lastArrivalMs() ? m_state.lastArrivalMs() : m_openedMs;
    if (since && nowMs - *since >= SilenceShownMs) {
        return nowMs - *since;
    }
    return std::nullopt;
}

QString ReceiverWatch::rate(qint64 nowMs) const
{
    if (const std::optional<qint64> silent = silentMs(nowMs)) {
        return u"Brak danych od %1 s"_s.arg(*silent / 1000);
    }
    return u"Zdania i komunikaty na sekundę: %1"_s.arg(m_state.messagesPerSecond(nowMs));
}

QString ReceiverWatch::fix(qint64 nowMs) const
{
    if (silentMs(nowMs) && m_state.fix() != ReceiverState::Fix::Unknown) {
        return SilentText;
    }
    switch (m_state.fix()) {
    case ReceiverState::Fix::Unknown:
        return u"nie wiadomo"_s;
    case ReceiverState::Fix::None:
        return u"brak"_s;
    case ReceiverState::Fix::Position:
        // GGA and RMC tell of a position but not whether it is 2D or 3D.
        return u"jest (bez rodzaju)"_s;
    case ReceiverState::Fix::TwoD:
        return u"2D"_s;
    case ReceiverState::Fix::ThreeD:
        return u"3D"_s;
    case ReceiverState::Fix::TimeOnly:
        return u"tylko czas"_s;
    }
    return {};
}

QString ReceiverWatch::satellites(qint64 nowMs) const
{
    if (silentMs(nowMs) && (m_state.satellitesUsed() || m_state.satellitesInView())) {
        return SilentText;
    }
    return u"używane: %1, widoczne: %2"_s.arg(orUnknown(m_state.satellitesUsed()),
                                              orUnknown(m_state.satellitesInView()));
}

QString ReceiverWatch::lastPosition() const
{
    const std::optional<QTime> time = m_state.lastPositionTime();
    return time ? time->toString(u"HH:mm:ss"_s) + u" UTC"_s : u"brak"_s;
}

QString ReceiverWatch::proof(qint64 nowMs) const
{
    switch (m_watching) {
    case Watching::Nothing:
        return {};
    case Watching::SwitchedOn:
        return m_state.messagesSinceMark() > 0 ? u"Odbiornik nadaje."_s : u"Czekanie, aż odbiornik zacznie nadawać…"_s;
    case Watching::SwitchedOff:
        break;
    }
    switch (m_proof.verdict(nowMs)) {
    case SwitchOffProof::Verdict::Quiet: {
        const qint64 seconds = m_proof.quietAfterSeconds(nowMs);
        return seconds == 0 ? u"Odbiornik ucichł od razu."_s : u"Odbiornik ucichł po %1 s."_s.arg(seconds);
    }
    case SwitchOffProof::Verdict::StillSending: {
        const int messages = m_state.messagesSinceMark();
        const int sentences = m_state.sentencesSinceMark();
        const QString what = sentences == messages ? u"zdań"_s
            : sentences == 0                       ? u"komunikatów"_s
                                                   : u"zdań i komunikatów"_s;
        return u"Odbiornik nadal nadaje: %1 %2 od wysłania poleceń."_s.arg(QString::number(messages), what);
    }
    case SwitchOffProof::Verdict::Pending:
        break;
    }
    return u"Sprawdzanie, czy odbiornik ucichł…"_s;
}

} // namespace Configurator
