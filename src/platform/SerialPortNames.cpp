#include "platform/SerialPortNames.h"

SystemSerialPortNames::SystemSerialPortNames()
    : m_reading(std::async(std::launch::async, [] { return serialPortEntries(systemSerialPortRecords()); }))
{
}

// Waits for a reading still under way.
SystemSerialPortNames::~SystemSerialPortNames() = default;

QList<SerialPortEntry> SystemSerialPortNames::entries()
{
    if (m_reading.valid()) {
        m_entries = m_reading.get();
    }
    return m_entries;
}
