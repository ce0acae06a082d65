#include "platform/GpsdReceiverPort.h"

struct GpsdReceiverPort::Link
{
};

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
    throw PortError(QStringLiteral("port zamknięty"));
}

QByteArray GpsdReceiverPort::read(int)
{
    throw PortError(QStringLiteral("port zamknięty"));
}

void GpsdReceiverPort::close() { }
