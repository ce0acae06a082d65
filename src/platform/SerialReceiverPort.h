#pragma once

#include <QDeadlineTimer>
#include <QSerialPort>

#include "platform/ReceiverPort.h"

// The receiver's line over QSerialPort. Reads and writes happen on the calling thread without the
// event loop: a read first takes in what the system has received, so it never waits.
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

private:
    void waitUntilWritten(const QDeadlineTimer& deadline);
    void holdInput();
    void requireOpen();
    [[noreturn]] void fail();

    QSerialPort m_port;
    // As last given to open.
    QString m_name;
    // Input taken in while a write waited, older than anything the port still holds.
    QByteArray m_heldInput;
};
