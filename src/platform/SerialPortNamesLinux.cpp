#include "platform/SerialPortNames.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSerialPortInfo>

#include "platform/SerialPortList.h"

using namespace Qt::StringLiterals;

QList<SerialPortRecord> systemSerialPortRecords()
{
    // udev names every USB serial adapter by its maker, model and serial number as well.
    QHash<QString, QStringList> stableNames;
    const QFileInfoList links = QDir(u"/dev/serial/by-id"_s).entryInfoList(QDir::System | QDir::Files, QDir::Name);
    for (const QFileInfo& link : links) {
        stableNames[link.canonicalFilePath()].append(link.absoluteFilePath());
    }
    QList<SerialPortRecord> records;
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& port : ports) {
        const QString path = port.systemLocation();
        records.append(
            {path, port.manufacturer(), port.description(), stableNames.value(QFileInfo(path).canonicalFilePath())});
    }
    return records;
}
