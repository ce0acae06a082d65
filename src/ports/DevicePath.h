#pragma once

#include <QString>

// The device behind a port name as configured: a bare name ("ttyUSB0") is a device in /dev, as the
// serial library reads it; a path stays as it is. On Windows a port name ("COM3") is no path at all,
// and nothing asks for one there.
QString devicePath(const QString& name);

// The same device with every link resolved ("/dev/serial/by-id/usb-…" and "/dev/gps0" both read as
// "/dev/ttyUSB0"), so that two names of one device compare equal; the unresolved path when nothing
// is there.
QString resolvedDevicePath(const QString& name);
