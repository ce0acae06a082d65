#pragma once

#include "support/PtyReceiver.h"

// Receivers of each family, played on a PtyReceiver: what they send from the recordings in
// receiver/data (where no recording has it, as the maker documents it), and their answers as the
// maker documents them. Commands are told apart by the pause after each, as the exchange leaves one,
// and what came together is taken apart into its UBX frames and lines.
enum class StandIn {
    // u-blox: the power-up banner, then the LEA-4H's recorded sentences.
    UbloxBanner,
    // u-blox: the NEO-M8T's recorded UBX frames.
    UbloxBinary,
    // u-blox: the ZED-F9P's recorded UBX frames; it answers the MON-VER poll with the versions its
    // recording keeps.
    UbloxZedF9p,
    // MediaTek: the Fastrax IT520U's recorded sentences; it answers PMTK605 with its recorded PMTK705.
    MediaTek,
    // A modem's AT port: it answers and sends nothing unasked.
    Modem,
};

// Sets the receiver up to play the stand-in; start it afterwards.
void playStandIn(PtyReceiver& receiver, StandIn standIn);

// The recorded output a stand-in plays, one period's piece after another.
QList<QByteArray> standInOutput(StandIn standIn);
