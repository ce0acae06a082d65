#pragma once

class QEventLoop;

// A blocking wait on the calling thread: no handler of the program's runs for user input meanwhile.
class Sleeper
{
public:
    virtual ~Sleeper() = default;
    virtual void sleep(int milliseconds) = 0;
    // Ends the wait under way at once, for a wait that runs handlers meanwhile; nothing otherwise.
    virtual void wake() { }
};

// Windows draws a balloon and repaints what is uncovered while a program sleeps; here the program
// draws them itself, so the wait goes on painting (windows, the tray icon, balloons) and running
// timers, while the user's input stays queued until the wait is over.
class PaintingSleeper final : public Sleeper
{
public:
    void sleep(int milliseconds) override;
    void wake() override;

private:
    QEventLoop* m_pause = nullptr;
};

// A wait that runs nothing at all meanwhile, for when no event may be handled any more (the program
// is ending from inside the window system).
class BlockingSleeper final : public Sleeper
{
public:
    void sleep(int milliseconds) override;
};
