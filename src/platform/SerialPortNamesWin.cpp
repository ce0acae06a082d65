#include "platform/SerialPortNames.h"

#include "platform/SerialPortList.h"
#include "platform/WindowsSystem.h"

QStringList systemSerialPortNames()
{
    QStringList result;
    for (const std::wstring& name : windowsSerialPortNames()) {
        result.append(QString::fromStdWString(name));
    }
    return result;
}

QList<SerialPortRecord> systemSerialPortRecords()
{
    QList<SerialPortRecord> records;
    for (const QString& name : systemSerialPortNames()) {
        records.append({name, QString(), QString(), QStringList()});
    }
    return records;
}
