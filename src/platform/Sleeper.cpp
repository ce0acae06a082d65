#include "platform/Sleeper.h"

#include <chrono>
#include <thread>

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

void BlockingSleeper::sleep(int milliseconds)
{
    if (milliseconds > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
}
