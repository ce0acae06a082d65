#pragma once

#include <QStringList>

#include "ports/GpsdClient.h"

// Services of the system that take serial devices for themselves: gpsd, which serves a GPS
// receiver's device to its clients (GpsdClient.h), and ModemManager, which holds what it takes for a
// modem's port. Devices are named by their paths with links resolved ("/dev/ttyUSB0"). Both run on
// Linux only, where they are asked.

// The devices ModemManager holds as ports of a modem; empty when it does not run on the system bus or
// does not answer within timeoutMs. It is never started by the asking.
QStringList modemManagerDevices(int timeoutMs);

// How long a question to either service may wait: a service that is silent must not hold up a
// program's start.
constexpr int PortServiceTimeoutMs = 300;
