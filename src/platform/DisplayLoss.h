#pragma once

#include <functional>

#include <QString>

// When the connection to the display breaks (the X server or the Wayland compositor ends, as at
// logout), the window system's plugin says so and ends the process on the spot: no event, no quit
// and no destructor of the program's runs. This runs one last action at that moment, on the thread
// that noticed, before the process ends. One object at a time.
class DisplayLoss final
{
public:
    explicit DisplayLoss(std::function<void()> lastAction);
    ~DisplayLoss();
    DisplayLoss(const DisplayLoss&) = delete;
    DisplayLoss& operator=(const DisplayLoss&) = delete;

    // Whether a message of Qt's tells that the display's connection broke.
    static bool tellsOfLoss(const QString& message);

private:
    std::function<void()> m_lastAction;
};
