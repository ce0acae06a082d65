#include "ports/SerialHangUp.h"

// Windows keeps a read pending on the port, which fails at once when the device goes: the port's
// error signal has told already.
bool serialLineHungUp(const QSerialPort&)
{
    return false;
}

// A read pending on Windows waits for its input; it never ends for want of it.
bool serialReadFoundNothing(const QSerialPort&)
{
    return false;
}
