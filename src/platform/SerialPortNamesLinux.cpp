#include "platform/SerialPortNames.h"

#include <QSerialPortInfo>

QStringList systemSerialPortNames()
{
    QStringList result;
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& port : ports) {
        result.append(port.portName());
    }
    return result;
}
