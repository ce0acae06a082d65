#include "ports/SerialHangUp.h"

// Windows keeps a read pending on the port, which fails at once when the device goes: the port's
// error signal has told already.
bool serialLineHungUp(const QSerialPort&)
{
    return false;
}
