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
    pause.exec(QEventLoop::ExcludeUserInputEvents);
}
