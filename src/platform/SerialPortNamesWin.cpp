#include "platform/SerialPortNames.h"

#include "platform/WindowsSystem.h"

QStringList systemSerialPortNames()
{
    QStringList result;
    for (const std::wstring& name : windowsSerialPortNames()) {
        result.append(QString::fromStdWString(name));
    }
    return result;
}
