#pragma once

#include <functional>

#include <QList>
#include <QStringList>

#include "receiver/ReceiverPort.h"

// Records what the launcher does with its receiver's port. It plays a port that opens when told to
// and answers `reply`, or, once given a real port, passes every call on to it.
class FakeReceiverPort final : public ReceiverPort
{
public:
    void passTo(ReceiverPort& line) { m_line = &line; }

    bool open(const QString& name, int baudRate) override
    {
        calls.append(QStringLiteral("open ") + name);
        opened = m_line ? m_line->open(name, baudRate) : opens;
        return opened;
    }
    bool isOpen() const override { return m_line ? m_line->isOpen() : opened; }
    QString openFailureReason() const override { return m_line ? m_line->openFailureReason() : failureReason; }
    void write(const QByteArray& data) override
    {
        calls.append(QStringLiteral("write"));
        written.append(data);
        if (m_line) {
            m_line->write(data);
        }
    }
    QByteArray read(int maxBytes) override
    {
        calls.append(QStringLiteral("read"));
        return m_line ? m_line->read(maxBytes) : reply;
    }
    void close() override
    {
        // Only a close that reaches an open line is a call on it.
        if (isOpen()) {
            calls.append(QStringLiteral("close"));
        }
        if (onClose) {
            onClose();
        }
        if (m_line) {
            m_line->close();
        }
        opened = false;
        ++closes;
    }

    bool opens = false;
    bool opened = false;
    QByteArray reply;
    QString failureReason;
    QList<QByteArray> written;
    QStringList calls;
    int closes = 0;
    std::function<void()> onClose;

private:
    ReceiverPort* m_line = nullptr;
};
