#pragma once

class QSerialPort;

// Whether the open line has hung up or failed (an adapter pulled out); it asks the line once and does
// not wait.
bool serialLineHungUp(const QSerialPort& port);

// Whether a read or resource error the port has just reported is only a read that found nothing: the event
// loop's notice of waiting input came round after another read of the same thread had taken it, and
// the system answered "try again". The line itself is asked; it does not wait.
bool serialReadFoundNothing(const QSerialPort& port);
