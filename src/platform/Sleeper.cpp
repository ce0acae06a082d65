#include "platform/Sleeper.h"

#include <chrono>
#include <thread>
#include <utility>

#include <QEventLoop>
#include <QTimer>

void PaintingSleeper::sleep(int milliseconds)
{
    if (milliseconds <= 0) {
        return;
    }
    QEventLoop pause;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &pause, &QEventLoop::quit);
    QEventLoop* const outer = std::exchange(m_pause, &pause);
    pause.exec(QEventLoop::ExcludeUserInputEvents);
    m_pause = outer;
}

void PaintingSleeper::wake()
{
    if (m_pause) {
        m_pause->quit();
    }
}

void BlockingSleeper::sleep(int milliseconds)
{
    if (milliseconds > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
}
