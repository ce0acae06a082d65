#pragma once

#include <optional>

#include <QByteArray>
#include <QByteArrayView>

// A UBX message's class and id.
struct UbxMessageId
{
    quint8 messageClass = 0;
    quint8 id = 0;

    bool operator==(const UbxMessageId& other) const { return messageClass == other.messageClass && id == other.id; }
};

// The u-blox names of the messages we send or read ("CFG-RST"), in any letter case, with or without
// the leading "UBX-"; nothing for a name not in the table.
std::optional<UbxMessageId> ubxMessageId(QByteArrayView name);

// "CFG-RST" for 06 04; empty for a message not in the table.
QByteArray ubxMessageName(UbxMessageId message);
