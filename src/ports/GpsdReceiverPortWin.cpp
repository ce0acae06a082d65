#include "ports/GpsdReceiverPort.h"

#include <QSocketNotifier>

// No gpsd on Windows: a client is never made, only its owner's destructor names it.
GpsdClient::GpsdClient() = default;
GpsdClient::~GpsdClient() = default;

GpsdReceiverPort::GpsdReceiverPort(quint16 port)
    : m_port(port)
{
}

GpsdReceiverPort::~GpsdReceiverPort() = default;

bool GpsdReceiverPort::open(const QString&, int)
{
    return false;
}

bool GpsdReceiverPort::servesDevice() const
{
    return false;
}

bool GpsdReceiverPort::isOpen() const
{
    return false;
}

QString GpsdReceiverPort::openFailureReason() const
{
    return QString();
}

void GpsdReceiverPort::write(const QByteArray&)
{
    throw PortError::closed();
}

QByteArray GpsdReceiverPort::read(int)
{
    throw PortError::closed();
}

void GpsdReceiverPort::close() { }
