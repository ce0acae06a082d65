#pragma once

#include <functional>

#include <QByteArrayList>
#include <QList>
#include <QStringList>

#include "receiver/ReceiverPort.h"

// A receiver's port for tests. It plays a port that opens when told to (after a number of failed
// tries, if asked), answers with `replies` one read at a time and then with `reply`, fails the writes
// it is told to, and loses its line on demand; or, once given a real port, passes every call on to it.
// `calls` records each call in short ("open COM1", "write", "read", "close"); a test that wants the
// details (the speed, the bytes written, the size read) also gives it a `trace`.
class FakeReceiverPort final : public ReceiverPort
{
public:
    void passTo(ReceiverPort& line) { m_line = &line; }
    // The line hangs up: writes should fail until it is opened again.
    void loseLine() { lost = true; }

    bool open(const QString& name, int baudRate) override
    {
        calls.append(QStringLiteral("open ") + name);
        note(QStringLiteral("open %1 %2").arg(name).arg(baudRate));
        ++m_opens;
        lost = false;
        opened = m_line ? m_line->open(name, baudRate) : opens && m_opens > failedOpensFirst;
        return opened;
    }
    bool isOpen() const override { return m_line ? m_line->isOpen() : opened; }
    QString openFailureReason() const override { return m_line ? m_line->openFailureReason() : failureReason; }
    void write(const QByteArray& data) override
    {
        calls.append(QStringLiteral("write"));
        note(QStringLiteral("write ") + QString::fromLatin1(data.toPercentEncoding("$*,!")));
        written.append(data);
        if (failingWrites.contains(++m_writes)) {
            throw PortError(QStringLiteral("błąd zapisu"));
        }
        if (m_line) {
            m_line->write(data);
        }
    }
    QByteArray read(int maxBytes) override
    {
        calls.append(QStringLiteral("read"));
        note(QStringLiteral("read %1").arg(maxBytes));
        if (m_line) {
            return m_line->read(maxBytes);
        }
        return replies.isEmpty() ? reply : replies.takeFirst();
    }
    void close() override
    {
        // Only a close that reaches an open line is a call on it.
        if (isOpen()) {
            calls.append(QStringLiteral("close"));
            note(QStringLiteral("close"));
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
    bool lineLost() const override { return lost; }
    bool deviceMissing() const override { return missing; }

    bool opens = false;
    // Opens that fail before one succeeds.
    int failedOpensFirst = 0;
    bool opened = false;
    bool missing = false;
    bool lost = false;
    QByteArrayList replies;
    QByteArray reply;
    QString failureReason;
    // Writes that throw, counted from 1.
    QList<int> failingWrites;
    QList<QByteArray> written;
    QStringList calls;
    QStringList* trace = nullptr;
    int closes = 0;
    std::function<void()> onClose;

private:
    void note(const QString& call)
    {
        if (trace) {
            trace->append(call);
        }
    }

    ReceiverPort* m_line = nullptr;
    int m_opens = 0;
    int m_writes = 0;
};
