#include "launcher/ProgramWatch.h"

#include <QCoreApplication>

#include "core/NameText.h"
#include "desktopintegration/ShellOpen.h"
#include "launcher/LauncherServices.h"
#include "platform/ProcessTable.h"
#include "platform/Sleeper.h"
#include "platform/StartedProcess.h"
#include "widgets/Prompts.h"

using namespace Qt::StringLiterals;

namespace Launcher {

namespace {

// Blocking pause after a program start, before the first poll.
constexpr int StartWaitMs = 5000;

bool isLauncherItself(const QString& path)
{
    return isSameFile(shellOpenTarget(path), QCoreApplication::applicationFilePath());
}

} // namespace

ProgramWatch::ProgramWatch(ShellOpen& shell, ProcessTable& processes, Sleeper& sleeper, Prompts& prompts)
    : m_shell(shell)
    , m_processes(processes)
    , m_sleeper(sleeper)
    , m_prompts(prompts)
{
    connect(&m_timer, &QTimer::timeout, this, &ProgramWatch::pollDue);
}

ProgramWatch::~ProgramWatch() = default;

void ProgramWatch::setInterval(int seconds)
{
    m_timer.setInterval(qBound(1, seconds, 60) * 1000);
}

void ProgramWatch::start(QWidget* owner, const QString& path, const QString& parameters)
{
    WatchedProgramName = fileNamePart(path);
    if (isLauncherItself(path)) {
        // Starting it would start this very launcher again, which would start itself in turn.
        m_startRefused = true;
        m_prompts.ask({u"Program „"_s + path + u"” to sam Trovenix: nie zostanie uruchomiony ponownie."_s,
                       Title,
                       Prompts::Icon::Warning,
                       Prompts::Buttons::Ok});
        return;
    }
    m_started = m_shell.open(owner, path, parameters);
    if (m_started) {
        // Its end is polled at once rather than a period later; before the watch begins, the
        // first poll finds it.
        connect(m_started.get(), &StartedProcess::ended, this, [this] {
            if (isWatching()) {
                emit pollDue();
            }
        });
    }
}

void ProgramWatch::watch()
{
    m_sleeper.sleep(StartWaitMs);
    m_timer.start();
}

void ProgramWatch::poll()
{
    if (!isProgramStillRunning()) {
        m_timer.stop();
        emit programEnded();
    }
}

bool ProgramWatch::isProgramStillRunning()
{
    if (m_startRefused) {
        return false;
    }
    // A wrapper script that execs the real program keeps the process but not the name.
    if (m_started && m_started->isAlive()) {
        return true;
    }
    return IsProgramRunning(WatchedProgramName);
}

bool ProgramWatch::IsProgramRunning(const QString& name)
{
    return m_processes.isRunning(name);
}

} // namespace Launcher
