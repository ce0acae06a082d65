#pragma once

// A blocking wait on the calling thread; no events are processed meanwhile.
class Sleeper
{
public:
    virtual ~Sleeper() = default;
    virtual void sleep(int milliseconds) = 0;
};

class ThreadSleeper final : public Sleeper
{
public:
    void sleep(int milliseconds) override;
};
