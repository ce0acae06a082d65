#include "platform/SerialPortNames.h"

QStringList SystemSerialPortNames::names()
{
    if (!m_read) {
        m_names = systemSerialPortNames();
        m_names.sort(Qt::CaseInsensitive);
        m_read = true;
    }
    return m_names;
}
