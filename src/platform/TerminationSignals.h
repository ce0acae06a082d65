#pragma once

#include <QObject>

class QSocketNotifier;

// The system's requests to end the program (SIGTERM at logout and shutdown or from kill, SIGINT,
// SIGHUP when the terminal it was started from goes away), brought to the event loop. The first asks
// the program to end its own way; the same signal again, while the first is still being dealt with,
// ends the program at once, and another signal changes nothing. Where the system sends no such
// requests to a windowed program, nothing comes.
class TerminationSignals final : public QObject
{
    Q_OBJECT

public:
    // From now on these requests no longer end the program by themselves. One object at a time.
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    // From the event loop, once, at the first request; never while the notice of it is being taken.
    void terminationRequested();

private:
    void takeRequests();

    int m_readEnd = -1;
    int m_writeEnd = -1;
    QSocketNotifier* m_notifier = nullptr;
    bool m_requested = false;
    // The signal of the first request.
    int m_first = 0;
};
