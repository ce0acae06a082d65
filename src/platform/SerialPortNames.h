#pragma once

#include <QStringList>

// The system's serial port names, sorted ignoring case ("COM10" before "COM2"); an empty list when
// they cannot be read.
class SerialPortNames
{
public:
    virtual ~SerialPortNames() = default;
    virtual QStringList names() = 0;
};

class SystemSerialPortNames final : public SerialPortNames
{
public:
    QStringList names() override;
};
