#pragma once

#include <QStringList>

#include "platform/ReceiverPort.h"

// Passes every call to a real port and records the ones that reach the line.
class RecordingReceiverPort final : public ReceiverPort
{
public:
    explicit RecordingReceiverPort(ReceiverPort& port)
        : m_port(port)
    {
    }

    bool open(const QString& name, int baudRate) override
    {
        calls.append(QStringLiteral("open ") + name);
        return m_port.open(name, baudRate);
    }
    bool isOpen() const override { return m_port.isOpen(); }
    void write(const QByteArray& data) override
    {
        calls.append(QStringLiteral("write"));
        m_port.write(data);
    }
    QByteArray read(int maxBytes) override
    {
        calls.append(QStringLiteral("read"));
        return m_port.read(maxBytes);
    }
    void close() override
    {
        if (m_port.isOpen()) {
            calls.append(QStringLiteral("close"));
        }
        m_port.close();
    }

    QStringList calls;

private:
    ReceiverPort& m_port;
};
