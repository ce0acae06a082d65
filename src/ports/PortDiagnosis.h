#pragma once

#include <QString>

// What can be seen of a serial device that would not open.
struct PortProbe
{
    enum class State {
        Unknown, // nothing more can be told
        Missing, // no such device
        NoPermission, // the user may not read and write it
        Busy, // another program holds it
    };
    State state = State::Unknown;
    // NoPermission: the group that owns the device ("dialout"), when known.
    QString group;
    // Busy: the program that holds it ("gpsd"), when it can be seen.
    QString holder;
    // Busy: ModemManager took the device for a modem's port.
    bool modemManager = false;
};

// Looks at the device behind a port name after its open failed.
PortProbe probeSerialPort(const QString& name);

// The reason a user can act on, in Polish, one sentence; empty when nothing can be told.
QString portFailureReason(const PortProbe& probe);
