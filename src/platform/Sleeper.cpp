#include "platform/Sleeper.h"

#include <QThread>

void ThreadSleeper::sleep(int milliseconds)
{
    if (milliseconds > 0) {
        QThread::msleep(static_cast<unsigned long>(milliseconds));
    }
}
