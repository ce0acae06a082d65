#include "platform/SerialPortNames.h"

#include <QSerialPortInfo>

QStringList SystemSerialPortNames::names()
{
    QStringList result;
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& port : ports) {
        result.append(port.portName());
    }
    result.sort(Qt::CaseInsensitive);
    return result;
}
