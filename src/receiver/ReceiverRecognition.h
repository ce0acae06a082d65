#pragma once

#include <QByteArray>
#include <QString>

#include "receiver/ReceiverPacket.h"

enum class ReceiverFamily {
    Unknown,
    Ublox,
    MediaTek,
    Sirf,
    // A cellular modem with a built-in GPS, on its AT port.
    Modem,
};

// Which receiver this is, from what it sends: u-blox by a UBX frame, a "$PUBX" sentence or a text
// sentence ("$GPTXT", "$GNTXT", ...) naming u-blox; MediaTek by a "$PMTK" sentence; SiRF by a
// "$PSRF" sentence or a SiRF binary frame; a modem by its final answer to an AT command ("OK",
// "ERROR", "+CME ERROR: ...") once one has gone out. Standard sentences name no maker, so they tell nothing. The first
// to tell holds: one receiver is on the port for the whole check.
class ReceiverRecognition final
{
public:
    // Whether this packet told the family (for the first time).
    bool take(const ReceiverPacket& packet);
    // What went out: after an AT command the modem's final answers tell.
    void commandSent(const QByteArray& command);

    ReceiverFamily family() const { return m_family; }

private:
    ReceiverFamily m_family = ReceiverFamily::Unknown;
    bool m_atCommandSent = false;
};

// The family as the check window names it: "u-blox", "MediaTek", "SiRF", "modem z GPS", "nieznany".
QString familyName(ReceiverFamily family);

// The window's line: "Rozpoznany odbiornik: u-blox".
QString recognitionText(ReceiverFamily family);
