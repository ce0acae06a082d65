#pragma once

#include <memory>

#include "ports/GpsdClient.h"
#include "receiver/ReceiverPort.h"

// The receiver's line through gpsd, for a device that gpsd on this machine serves: the device is never
// opened here. Commands go to gpsd, which writes them to the device; what the receiver sends comes
// back through gpsd's raw watch (only what gpsd recognises as the receiver's sentences: "$…,OK*hh"
// reaches the reader, a bare "OK" line does not); up to 16 KiB of it are kept, what comes beyond is
// dropped. Nothing of this exists on Windows: there open() finds no gpsd.
class GpsdReceiverPort final : public ReceiverPort
{
public:
    explicit GpsdReceiverPort(quint16 port = GpsdPort);
    ~GpsdReceiverPort() override;

    // Asks gpsd whether it serves the device behind the name (links resolved); a gpsd that refuses
    // the connection costs nothing, a silent one at most a few hundred milliseconds. Returns true when
    // the exchange can go through gpsd.
    bool open(const QString& name, int baudRate) override;
    // After open: whether gpsd serves the device, whether or not the exchange could start.
    bool servesDevice() const;
    bool isOpen() const override;
    QString openFailureReason() const override;
    // Waits for gpsd to write each part; while gpsd does not yet know the receiver's type, at most 5 s
    // more. Throws PortError when gpsd refuses or is gone.
    void write(const QByteArray& data) override;
    QByteArray read(int maxBytes) override;
    void close() override;

private:
    // gpsd refuses to write to a device whose type it has not yet made out: it is given a while.
    bool awaitReceiverType(GpsdClient& client, QJsonObject device, const QString& path);
    // Asks gpsd for what the device sends, as it comes.
    bool watch(GpsdClient& client);
    // One request of a write, sent again while gpsd does not yet know the receiver's type.
    void writePart(const QByteArray& request, qsizetype bytes);

    std::unique_ptr<GpsdClient> m_client;
    // The device as gpsd names it.
    QString m_device;
    quint16 m_port;
    bool m_serves = false;
    QString m_reason;
};
