#pragma once

#include <memory>

#include <QObject>
#include <QString>
#include <QTimer>

class ProcessTable;
class Prompts;
class QWidget;
class ShellOpen;
class Sleeper;
class StartedProcess;

namespace Launcher {

// The navigation program the launcher started, and whether it still runs: the process started for
// it while that is alive, whatever image it has become, and otherwise a process of its file name.
// The launcher's own executable is never started.
class ProgramWatch final : public QObject
{
    Q_OBJECT

public:
    ProgramWatch(ShellOpen& shell, ProcessTable& processes, Sleeper& sleeper, Prompts& prompts);
    ~ProgramWatch() override;

    // The poll period from the stored interval in seconds, brought into 1..60.
    void setInterval(int seconds);
    int interval() const { return m_timer.interval(); }

    // Starts the program at path through the shell, owner the window it starts for; the launcher's
    // own executable is refused with a warning instead. Its file-name part is the name watched.
    void start(QWidget* owner, const QString& path, const QString& parameters);
    // The blocking pause after a start, then a poll every period.
    void watch();
    bool isWatching() const { return m_timer.isActive(); }
    const QString& watchedProgramName() const { return WatchedProgramName; }

    // One poll: when nothing of the program runs, polling stops and programEnded follows.
    void poll();

signals:
    // Time for a poll: the period has passed, or the started process has ended.
    void pollDue();
    void programEnded();

private:
    bool isProgramStillRunning();
    // The name rule alone: a process of that file name runs now.
    bool IsProgramRunning(const QString& name);

    ShellOpen& m_shell;
    ProcessTable& m_processes;
    Sleeper& m_sleeper;
    Prompts& m_prompts;
    QTimer m_timer;
    QString WatchedProgramName;
    std::unique_ptr<StartedProcess> m_started;
    // The program was the launcher itself and was not started: nothing of it runs.
    bool m_startRefused = false;
};

} // namespace Launcher
