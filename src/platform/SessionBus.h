#pragma once

#include <QByteArray>

// How long a session bus may take to answer before it is taken for one that is not there: long
// enough for a bus on a loaded machine, short beside libdbus's own 25 seconds.
constexpr int BusAnswerMs = 1000;

// Called before the application is made. Where no session bus can be found, or the one named does
// not answer within BusAnswerMs, tells libdbus so: the tray icon and the accessibility bridge would
// otherwise wait for the bus's answer, which libdbus waits for up to 25 seconds. Without an address,
// dbus-launch is asked for the display's bus as libdbus would ask it, within the same time; the
// address it tells is handed to libdbus. A desktop with a bus that answers is left as it is.
void skipMissingSessionBus();

// Whether the bus at a D-Bus address (as in DBUS_SESSION_BUS_ADDRESS) takes a client within
// timeoutMs: it accepts the connection and answers its authentication. A transport other than a
// local socket is not tried and counts as answering.
bool busAnswers(const QByteArray& address, int timeoutMs);
