#include "support/LineSettings.h"

#include <cerrno>
#include <cstring>

#include <asm/termbits.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

// The kernel's termios2 carries a free line speed, which the C library's termios cannot show.
LineSettings readLineSettings(const QString& devicePath)
{
    LineSettings line;
    const int fd = ::open(devicePath.toLocal8Bit().constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios2 settings {};
    if (fd < 0 || ::ioctl(fd, TCGETS2, &settings) != 0) {
        line.error = QString::fromLocal8Bit(std::strerror(errno));
        if (fd >= 0) {
            ::close(fd);
        }
        return line;
    }
    ::close(fd);
    line.valid = true;
    line.inputSpeed = int(settings.c_ispeed);
    line.outputSpeed = int(settings.c_ospeed);
    switch (settings.c_cflag & CSIZE) {
    case CS5:
        line.dataBits = 5;
        break;
    case CS6:
        line.dataBits = 6;
        break;
    case CS7:
        line.dataBits = 7;
        break;
    default:
        line.dataBits = 8;
        break;
    }
    line.parity = (settings.c_cflag & PARENB) != 0;
    line.twoStopBits = (settings.c_cflag & CSTOPB) != 0;
    line.hardwareFlow = (settings.c_cflag & CRTSCTS) != 0;
    line.softwareFlow = (settings.c_iflag & (IXON | IXOFF | IXANY)) != 0;
    line.raw = (settings.c_lflag & (ICANON | ECHO | ISIG | IEXTEN)) == 0
        && (settings.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP | IGNBRK | BRKINT | PARMRK)) == 0
        && (settings.c_oflag & OPOST) == 0;
    return line;
}
