#pragma once

#include <future>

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

// Starts reading the system's list on a thread of its own when made, so that the reading overlaps
// whatever the program does next; the first call waits for it, and the list is kept.
class SystemSerialPortNames final : public SerialPortNames
{
public:
    SystemSerialPortNames();
    ~SystemSerialPortNames() override;
    QList<SerialPortEntry> entries() override;

private:
    std::future<QList<SerialPortEntry>> m_reading;
    QList<SerialPortEntry> m_entries;
};

// Every serial device the system knows, with what it says the device is.
QList<SerialPortRecord> systemSerialPortRecords();
