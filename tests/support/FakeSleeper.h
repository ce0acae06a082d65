#pragma once

#include <functional>

#include <QList>

#include "platform/Sleeper.h"

// Records the waits instead of waiting.
class FakeSleeper final : public Sleeper
{
public:
    void sleep(int milliseconds) override
    {
        waits.append(milliseconds);
        if (onSleep) {
            onSleep(milliseconds);
        }
    }

    QList<int> waits;
    std::function<void(int)> onSleep;
};
