#include "ports/SerialHangUp.h"

#include <poll.h>

#include <QSerialPort>

bool serialLineHungUp(const QSerialPort& port)
{
    // A terminal that hung up reports it to poll whether or not input waits.
    pollfd line {port.handle(), 0, 0};
    return ::poll(&line, 1, 0) > 0 && (line.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

bool serialReadFoundNothing(const QSerialPort& port)
{
    // QSerialPort reports the system's EAGAIN as a failed read, as it does a line that hung up.
    return port.isOpen() && !serialLineHungUp(port);
}
