#include "ports/PortServices.h"

#include <algorithm>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QFileInfo>

#include "platform/SessionBus.h"
#include "ports/DevicePath.h"

using namespace Qt::StringLiterals;

namespace {

const QString Service = u"org.freedesktop.ModemManager1"_s;
const QString ModemInterface = u"org.freedesktop.ModemManager1.Modem"_s;

// A modem's "Ports": an array of (name, type), the names as the kernel gives them ("ttyUSB2").
void readPorts(const QDBusArgument& ports, QStringList& devices)
{
    ports.beginArray();
    while (!ports.atEnd()) {
        QString name;
        uint type = 0;
        ports.beginStructure();
        ports >> name >> type;
        ports.endStructure();
        devices.append(resolvedDevicePath(name));
    }
    ports.endArray();
}

// One object's interfaces and their properties.
void readInterfaces(const QDBusArgument& interfaces, QStringList& devices)
{
    interfaces.beginMap();
    while (!interfaces.atEnd()) {
        QString interface;
        interfaces.beginMapEntry();
        interfaces >> interface;
        interfaces.beginMap();
        while (!interfaces.atEnd()) {
            QString property;
            QDBusVariant value;
            interfaces.beginMapEntry();
            interfaces >> property >> value;
            interfaces.endMapEntry();
            if (interface == ModemInterface && property == u"Ports"_s && value.variant().canConvert<QDBusArgument>()) {
                readPorts(value.variant().value<QDBusArgument>(), devices);
            }
        }
        interfaces.endMap();
        interfaces.endMapEntry();
    }
    interfaces.endMap();
}

} // namespace

QStringList modemManagerDevices(int timeoutMs)
{
    const QDeadlineTimer asking(timeoutMs);
    // Connecting waits for the bus's first answer as long as libdbus likes (25 seconds): a bus that
    // does not answer in the time given is not connected to at all.
    QByteArray address = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    if (address.isEmpty()) {
        address = "unix:path=/var/run/dbus/system_bus_socket";
    }
    if (!busAnswers(address, int(asking.remainingTime()))) {
        return {};
    }
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        return {};
    }
    // A call to a name that nobody holds would have the bus start the service; only a running one is
    // asked.
    QDBusMessage owned = QDBusMessage::createMethodCall(
        u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s, u"org.freedesktop.DBus"_s, u"NameHasOwner"_s);
    owned << Service;
    const QDBusMessage ownedReply = bus.call(owned, QDBus::Block, std::max(1, int(asking.remainingTime())));
    if (ownedReply.type() != QDBusMessage::ReplyMessage || !ownedReply.arguments().value(0).toBool()) {
        return {};
    }
    QDBusMessage objects = QDBusMessage::createMethodCall(
        Service, u"/org/freedesktop/ModemManager1"_s, u"org.freedesktop.DBus.ObjectManager"_s, u"GetManagedObjects"_s);
    objects.setAutoStartService(false);
    if (asking.hasExpired()) {
        return {};
    }
    const QDBusMessage reply = bus.call(objects, QDBus::Block, std::max(1, int(asking.remainingTime())));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()
        || !reply.arguments().constFirst().canConvert<QDBusArgument>()) {
        return {};
    }
    QStringList devices;
    const QDBusArgument modems = reply.arguments().constFirst().value<QDBusArgument>();
    modems.beginMap();
    while (!modems.atEnd()) {
        QDBusObjectPath path;
        modems.beginMapEntry();
        modems >> path;
        readInterfaces(modems, devices);
        modems.endMapEntry();
    }
    modems.endMap();
    return devices;
}
