#include "ports/SerialPortNames.h"

#include "platform/WindowsSystem.h"
#include "ports/SerialPortNames.h"

// The registry names the ports and nothing more.
QList<SerialPortRecord> systemSerialPortRecords()
{
    QList<SerialPortRecord> records;
    for (const std::wstring& name : windowsSerialPortNames()) {
        records.append({QString::fromStdWString(name), QString(), QString(), QStringList()});
    }
    return records;
}
