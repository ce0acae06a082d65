#pragma once

#include <QStringList>

struct SerialPortRecord;

// The system's serial port names, sorted ignoring case ("COM10" before "COM2"); an empty list when
// they cannot be read.
class SerialPortNames
{
public:
    virtual ~SerialPortNames() = default;
    virtual QStringList names() = 0;
};

// Reads the system's list once, on the first call, and keeps it.
class SystemSerialPortNames final : public SerialPortNames
{
public:
    QStringList names() override;

private:
    QStringList m_names;
    bool m_read = false;
};

// The names as the system lists them, in its order; empty when the list cannot be read.
QStringList systemSerialPortNames();

// Every serial device the system knows, with what it says the device is.
QList<SerialPortRecord> systemSerialPortRecords();
