#pragma once

#include "ports/GpsdReceiverPort.h"
#include "ports/SerialReceiverPort.h"

// The receiver's line as the system offers it: through gpsd when gpsd on this machine serves the
// device (it is then never opened here), else the serial line itself. Chosen anew at each open.
class SystemReceiverPort final : public ReceiverPort
{
public:
    bool open(const QString& name, int baudRate) override;
    bool isOpen() const override;
    QString openFailureReason() const override;
    void write(const QByteArray& data) override;
    QByteArray read(int maxBytes) override;
    void close() override;
    bool lineLost() const override;
    bool deviceMissing() const override;
    void moveToThread(QThread* thread) override;

private:
    GpsdReceiverPort m_gpsd;
    SerialReceiverPort m_serial;
    ReceiverPort* m_line = &m_serial;
};
