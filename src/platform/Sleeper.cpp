#include "platform/Sleeper.h"

#include <QEventLoop>
#include <QTimer>

void PaintingSleeper::sleep(int milliseconds)
{
    if (milliseconds <= 0) {
        return;
    }
    QEventLoop pause;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &pause, &QEventLoop::quit);
    // The serial line's notifiers stay off too: what the receiver sends waits in the system's queue.
    pause.exec(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
}
