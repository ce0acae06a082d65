#include "ports/SerialPortNames.h"

#include <algorithm>

#include "ports/DevicePath.h"

using namespace Qt::StringLiterals;

QString serialDeviceDescription(const QString& manufacturer, const QString& description)
{
    const QString maker = manufacturer.trimmed();
    const QString device = description.trimmed();
    if (maker.isEmpty() || device.contains(maker, Qt::CaseInsensitive)) {
        return device;
    }
    if (device.isEmpty() || maker.contains(device, Qt::CaseInsensitive)) {
        return maker;
    }
    // A maker's name often ends in its web address or a company form; the first word names it.
    const QString makerWord = maker.section(u' ', 0, 0);
    if (device.startsWith(makerWord, Qt::CaseInsensitive)) {
        return device;
    }
    return maker + u" – "_s + device;
}

namespace {

QString describedRecord(const SerialPortRecord& record)
{
    QStringList parts {serialDeviceDescription(record.manufacturer, record.description)};
    if (record.servedByGpsd) {
        parts.append(u"obsługiwany przez gpsd"_s);
    }
    if (record.heldByModemManager) {
        parts.append(u"zajęty przez ModemManager"_s);
    }
    parts.removeAll(QString());
    return parts.join(u", "_s);
}

} // namespace

QList<SerialPortEntry> serialPortEntries(const QList<SerialPortRecord>& records)
{
    QList<SerialPortEntry> entries;
    for (const SerialPortRecord& record : records) {
        const QString description = describedRecord(record);
        QStringList names {record.path};
        names += record.stableNames;
        for (const QString& name : std::as_const(names)) {
            if (name.isEmpty() || indexOfPort(entries, name) >= 0) {
                continue;
            }
            entries.append({name, description});
        }
    }
    std::stable_sort(entries.begin(), entries.end(), [](const SerialPortEntry& a, const SerialPortEntry& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return entries;
}

qsizetype indexOfPort(const QList<SerialPortEntry>& entries, const QString& stored)
{
    if (stored.isEmpty()) {
        return -1;
    }
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries.at(i).name.compare(stored, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    if (stored.contains(u'/')) {
        return -1;
    }
    const QString storedPath = devicePath(stored);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries.at(i).name.compare(storedPath, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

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
