#include "ports/SystemReceiverPort.h"

bool SystemReceiverPort::open(const QString& name, int baudRate)
{
    close();
    if (m_gpsd.open(name, baudRate) || m_gpsd.servesDevice()) {
        // A device that gpsd serves is not opened beside it, even when gpsd cannot carry the exchange:
        // the two readers would split what the receiver sends.
        m_line = &m_gpsd;
        return m_gpsd.isOpen();
    }
    m_line = &m_serial;
    return m_serial.open(name, baudRate);
}

bool SystemReceiverPort::isOpen() const
{
    return m_line->isOpen();
}

QString SystemReceiverPort::openFailureReason() const
{
    return m_line->openFailureReason();
}

void SystemReceiverPort::write(const QByteArray& data)
{
    m_line->write(data);
}

QByteArray SystemReceiverPort::read(int maxBytes)
{
    return m_line->read(maxBytes);
}

void SystemReceiverPort::close()
{
    m_line->close();
}

bool SystemReceiverPort::lineLost() const
{
    return m_line->lineLost();
}

bool SystemReceiverPort::deviceMissing() const
{
    return m_line->deviceMissing();
}

void SystemReceiverPort::moveToThread(QThread* thread)
{
    // gpsd's client is made anew at each open, on the thread that opens.
    m_serial.moveToThread(thread);
}
