#pragma once

#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>

#include "receiver/ReceiverPacket.h"
#include "receiver/ReceiverRecognition.h"

// Who the receiver is, as its answer to an identity query tells it.
struct ReceiverIdentity
{
    ReceiverFamily family = ReceiverFamily::Unknown;
    // u-blox "MOD=", MediaTek's product model, a modem's answer to AT+CGMM.
    QString model;
    // u-blox "FWVER=", else its software version; MediaTek's release string.
    QString firmware;
    // u-blox "PROTVER".
    QString protocol;
    // u-blox's hardware version, named where the module is not.
    QString hardware;

    // "u-blox NEO-M8N, oprogramowanie SPG 3.01, protokół 18.00", "MediaTek PA6H,
    // AXN_2.31_3339_13101700", "modem z GPS EC25".
    QString text() const;
};

// A query that changes nothing in the receiver: as the log shows it (in a form a command may be
// stored in) and the bytes that go out; `lineEnding`: the line's configured ending follows.
struct IdentityQuery
{
    QByteArray shown;
    QByteArray bytes;
    bool lineEnding = false;
};

// The queries for a receiver of the family: u-blox's MON-VER poll, MediaTek's PMTK605, both while
// the family is not known, a modem's AT+CGMM; none for SiRF, which is never switched to its binary
// protocol to be asked.
QList<IdentityQuery> identityQueries(ReceiverFamily family);

// The UBX MON-VER payload taken apart; nothing for a payload shorter than its two fixed fields.
std::optional<ReceiverIdentity> identityOfMonVer(const QByteArray& payload);
// A "$PMTK705" sentence taken apart; nothing for any other sentence.
std::optional<ReceiverIdentity> identityOfPmtk705(const QByteArray& sentence);

// Reads the answers to the identity queries out of what the receiver sends.
class IdentityAnswers final
{
public:
    // A query went out: after AT+CGMM the modem's next information line is its model.
    void querySent(const IdentityQuery& query);
    // Whether this packet told who the receiver is (or told it more fully than before).
    bool take(const ReceiverPacket& packet);

    const std::optional<ReceiverIdentity>& identity() const { return m_identity; }

private:
    std::optional<ReceiverIdentity> m_identity;
    // The AT command whose information line is awaited, as it went out (a modem may echo it).
    QByteArray m_modelAsked;
};
