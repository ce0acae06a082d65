#include "ports/SerialPortNames.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSerialPortInfo>

#include "ports/DevicePath.h"
#include "ports/PortServices.h"

using namespace Qt::StringLiterals;

QList<SerialPortRecord> systemSerialPortRecords()
{
    // udev names every USB serial adapter by its maker, model and serial number as well.
    QHash<QString, QStringList> stableNames;
    const QFileInfoList links = QDir(u"/dev/serial/by-id"_s).entryInfoList(QDir::System | QDir::Files, QDir::Name);
    for (const QFileInfo& link : links) {
        stableNames[resolvedDevicePath(link.absoluteFilePath())].append(link.absoluteFilePath());
    }
    // Each service is asked once for the whole list, and not at all when there is no port to mark.
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    const QStringList served = ports.isEmpty() ? QStringList() : gpsdDevices(PortServiceTimeoutMs);
    const QStringList held = ports.isEmpty() ? QStringList() : modemManagerDevices(PortServiceTimeoutMs);
    QList<SerialPortRecord> records;
    for (const QSerialPortInfo& port : ports) {
        const QString path = port.systemLocation();
        const QString device = resolvedDevicePath(path);
        records.append({path,
                        port.manufacturer(),
                        port.description(),
                        stableNames.value(device),
                        served.contains(device),
                        held.contains(device)});
    }
    return records;
}
