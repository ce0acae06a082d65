#pragma once

#include <QList>

#include "platform/SerialPortList.h"

// The ports a user may choose for the receiver: every name of every serial device of the system,
// with what the system says the device is, sorted ignoring case ("COM10" before "COM2"); an empty
// list when they cannot be read.
class SerialPortNames
{
public:
    virtual ~SerialPortNames() = default;
    virtual QList<SerialPortEntry> entries() = 0;
};

// Reads the system's list once, on the first call, and keeps it.
class SystemSerialPortNames final : public SerialPortNames
{
public:
    QList<SerialPortEntry> entries() override;

private:
    QList<SerialPortEntry> m_entries;
    bool m_read = false;
};

// Every serial device the system knows, with what it says the device is.
QList<SerialPortRecord> systemSerialPortRecords();
