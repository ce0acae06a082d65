#pragma once

#include <QByteArray>
#include <QString>

class QThread;

#include "core/UserError.h"

// A port error during a write or a read (the adapter pulled out, the device gone).
class PortError : public UserError
{
public:
    using UserError::UserError;

    // The line is gone: the device was pulled out, or the line hung up.
    static PortError lineLost() { return PortError(QStringLiteral("urządzenie odłączone")); }
    // A write or read on a port that is not open.
    static PortError closed() { return PortError(QStringLiteral("port zamknięty")); }
};

// The GPS receiver's line, however it is reached (its serial device, or gpsd that serves it): what
// the exchange with the receiver opens, writes to, reads from and closes. Each implementation says
// what its line keeps of the input and how long its calls take.
class ReceiverPort
{
public:
    virtual ~ReceiverPort() = default;

    // Name as configured: "COM12" on Windows; "ttyUSB0" or "/dev/ttyUSB0" on Linux.
    // Returns false, leaving the port closed, when anything of the open fails.
    virtual bool open(const QString& name, int baudRate) = 0;
    virtual bool isOpen() const = 0;
    // After an open that failed: why, in one Polish sentence a user can act on; empty when nothing
    // can be told.
    virtual QString openFailureReason() const = 0;
    // Sends every byte and waits until they are written, for a time bounded by the line.
    // Throws PortError when the port refuses.
    virtual void write(const QByteArray& data) = 0;
    // Returns at once with at most maxBytes of the oldest waiting bytes, possibly none; the rest
    // stay queued. Throws PortError when the port refuses.
    virtual QByteArray read(int maxBytes) = 0;
    // Discards what came in and is queued, and closes; what was written still goes out. Nothing on a
    // closed port.
    virtual void close() = 0;

    // Whether the open line has hung up or reported an error since it was opened (an adapter pulled
    // out, even if it is back now): its writes fail until it is closed and opened again. It stays
    // open until closed.
    virtual bool lineLost() const { return false; }
    // After an open that failed: whether no device of that name exists (yet); false when that cannot
    // be told.
    virtual bool deviceMissing() const { return false; }
    // From now on the port is called on that thread, which runs an event loop: what it watches the
    // line with goes there. Called on the thread that calls it now, the port closed.
    virtual void moveToThread(QThread* thread) { Q_UNUSED(thread) }
};
