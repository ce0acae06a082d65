#include "ports/PortDiagnosis.h"

// Windows names the reason in its own error text; nothing more is looked at here.
PortProbe probeSerialPort(const QString&)
{
    return PortProbe();
}
