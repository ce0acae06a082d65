#include "platform/PortServices.h"

// Neither service exists on Windows.
QStringList gpsdDevices(int)
{
    return {};
}

QStringList modemManagerDevices(int)
{
    return {};
}
