#pragma once

#include <optional>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The UBX messages the programs send, take apart or name, and the frame's checksum.
//
// Frame (u-blox ZED-F9P Interface Description UBX-18010854 R04, 5.2 "UBX Frame Structure"; the same
// in the ANTARIS 4 System Integration Manual GPS.G4-MS4-05007, 4.4.3): sync bytes B5 62, class, id,
// payload length as 16 bits little-endian, payload, CK_A CK_B.
namespace UbxMessages {

constexpr quint8 SyncChar1 = 0xB5;
constexpr quint8 SyncChar2 = 0x62;
// Sync bytes, class, id and length.
constexpr int HeaderSize = 6;
constexpr int ChecksumSize = 2;

constexpr quint8 ClassNav = 0x01;
constexpr quint8 ClassAck = 0x05;
constexpr quint8 ClassCfg = 0x06;

constexpr quint8 IdNavStatus = 0x03;
constexpr quint8 IdNavSol = 0x06;
constexpr quint8 IdNavPvt = 0x07;
constexpr quint8 IdNavSat = 0x35;
constexpr quint8 ClassRxm = 0x02;
constexpr quint8 IdRxmSvsi = 0x20;
constexpr quint8 IdAckNak = 0x00;
constexpr quint8 IdAckAck = 0x01;

// The 8-bit Fletcher checksum (CK_A, CK_B) over class, id, length and payload (ZED-F9P Interface
// Description R04, 5.4 "UBX Checksum"; ANTARIS 4 SIM, "UBX Checksum").
QByteArray checksum(const QByteArray& classToPayload);

// The message's name as u-blox writes it ("ACK-ACK", "NAV-PVT"), or nothing for a message not in
// the table.
QString name(quint8 messageClass, quint8 messageId);

// The name, or class and id in hexadecimal ("06 3D") for a message not in the table.
QString nameOrNumbers(quint8 messageClass, quint8 messageId);

} // namespace UbxMessages

// A UBX message's class and id.
struct UbxMessageId
{
    quint8 messageClass = 0;
    quint8 id = 0;

    bool operator==(const UbxMessageId& other) const { return messageClass == other.messageClass && id == other.id; }
};

// A message named as u-blox names it ("CFG-RST"), in any letter case, with or without the leading
// "UBX-"; nothing for a name not in the table.
std::optional<UbxMessageId> ubxMessageId(QByteArrayView name);

// "CFG-RST" for 06 04; empty for a message not in the table.
QByteArray ubxMessageName(UbxMessageId message);
