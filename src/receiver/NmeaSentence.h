#pragma once

#include <QByteArray>
#include <QByteArrayList>

#include "receiver/ReceiverPacket.h"

// A sentence's parts: "$", the address (talker and type, "GPGGA", or a maker's "PMTK001"), the
// fields after commas, "*" and two hexadecimal digits, the exclusive-or of every character between
// "$" and "*".
namespace NmeaSentence {

ReceiverPacket::Checksum checksumOf(const QByteArray& line);

// The address and the fields, without "$" and the checksum: {"GPGGA", "102128.000", ...}.
QByteArrayList fields(const QByteArray& sentence);

// The address's last three letters for a talker's sentence ("GGA" of "GPGGA"); a maker's whole
// address ("PMTK001") is no talker's, so is returned whole.
QByteArray type(const QByteArray& address);

// The talker ("GP", "GL", "GN") of a standard sentence; empty for a maker's own.
QByteArray talker(const QByteArray& address);

} // namespace NmeaSentence
