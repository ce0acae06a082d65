#pragma once

#include <QString>

// The line settings of a serial device as the system holds them, read through a second handle.
struct LineSettings
{
    bool valid = false;
    QString error;
    int inputSpeed = 0;
    int outputSpeed = 0;
    int dataBits = 0;
    bool parity = false;
    bool twoStopBits = false;
    bool hardwareFlow = false;
    bool softwareFlow = false;
    // No character is changed, added or acted on (no echo, no line editing, no signals).
    bool raw = false;
};

LineSettings readLineSettings(const QString& devicePath);
