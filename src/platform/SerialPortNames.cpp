#include "platform/SerialPortNames.h"

QList<SerialPortEntry> SystemSerialPortNames::entries()
{
    if (!m_read) {
        m_entries = serialPortEntries(systemSerialPortRecords());
        m_read = true;
    }
    return m_entries;
}
