#pragma once

#include <future>

#include <QList>
#include <QString>
#include <QStringList>

// One serial device as the system describes it.
struct SerialPortRecord
{
    // The device path ("/dev/ttyUSB0") or, on Windows, the port name ("COM3").
    QString path;
    QString manufacturer;
    QString description;
    // Names that stay the same when the adapter is plugged in again ("/dev/serial/by-id/usb-…").
    QStringList stableNames;
    // gpsd serves the device, so the launcher goes through gpsd.
    bool servedByGpsd = false;
    // ModemManager holds it as a modem's port, so it cannot be opened.
    bool heldByModemManager = false;
};

// A name a user may choose for the receiver's port, with what the system says the device is.
struct SerialPortEntry
{
    QString name;
    QString description;

    bool operator==(const SerialPortEntry& other) const
    {
        return name == other.name && description == other.description;
    }
};

// Every name of every device (its path, then its stable names), each with the device's description
// and the service that serves or holds it, sorted ignoring case ("COM10" before "COM2"); a name listed twice is kept
// once.
QList<SerialPortEntry> serialPortEntries(const QList<SerialPortRecord>& records);

// "u-blox AG" and "u-blox 7 - GPS/GNSS Receiver" read as "u-blox 7 - GPS/GNSS Receiver": the maker is
// left out where the description already names it.
QString serialDeviceDescription(const QString& manufacturer, const QString& description);

// Where a stored port name stands in the list, or -1. Names compare ignoring case; a bare device name
// stored by an earlier version ("ttyUSB0") stands for the device of that name in /dev.
qsizetype indexOfPort(const QList<SerialPortEntry>& entries, const QString& stored);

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
