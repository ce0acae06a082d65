#pragma once

#include <QDeadlineTimer>
#include <QSerialPort>

#include "receiver/ReceiverPort.h"

// The receiver's line over QSerialPort: 8 data bits, no parity, 1 stop bit, no flow control, DTR and
// RTS off, opened exclusively, a 1024-byte input queue; while a write waits, up to 16 KiB of input
// are kept and what comes beyond is dropped. A write waits at most 100 ms per byte plus 1000 ms. Reads and writes
// happen on the calling thread without the event loop: a read first takes in what the system has received, so it never
// waits. While the event loop runs, the port's own notifier tells of a line that hangs up.
class SerialReceiverPort final : public ReceiverPort
{
public:
    SerialReceiverPort();
    ~SerialReceiverPort() override;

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
    void noteError(QSerialPort::SerialPortError error);
    void dropLostLine();
    void waitUntilWritten(const QDeadlineTimer& deadline);
    void holdInput();
    void requireOpen();
    [[noreturn]] void fail();

    QSerialPort m_port;
    // As last given to open.
    QString m_name;
    // Input taken in while a write waited, older than anything the port still holds.
    QByteArray m_heldInput;
    // The line hung up or failed since it was opened; the port counts as open until it is closed.
    bool m_lost = false;
};
