#include "platform/StartedProcess.h"

#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <QSocketNotifier>

#include "core/FileDescriptor.h"

namespace {

// A pidfd becomes readable when its process ends, and it never names another process.
class PidfdProcess final : public StartedProcess
{
public:
    explicit PidfdProcess(int pidfd)
        : m_pidfd(pidfd)
        , m_notifier(pidfd, QSocketNotifier::Read)
    {
        connect(&m_notifier, &QSocketNotifier::activated, this, [this] {
            m_notifier.setEnabled(false);
            emit ended();
        });
    }

    bool isAlive() const override
    {
        pollfd entry {m_pidfd.get(), POLLIN, 0};
        return ::poll(&entry, 1, 0) == 0;
    }

private:
    FileDescriptor m_pidfd;
    QSocketNotifier m_notifier;
};

// A kernel without pidfds: the name rule alone watches.
class UnheldProcess final : public StartedProcess
{
public:
    bool isAlive() const override { return false; }
};

} // namespace

std::unique_ptr<StartedProcess> startProcess(const QString& program, const QStringList& arguments)
{
    qint64 pid = 0;
    if (!QProcess::startDetached(program, arguments, QString(), &pid) || pid <= 0) {
        return nullptr;
    }
    // The process is held from the moment it is known; until it has ended and been reaped its number
    // cannot be given to another.
    const int pidfd = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
    if (pidfd < 0) {
        return std::make_unique<UnheldProcess>();
    }
    return std::make_unique<PidfdProcess>(pidfd);
}

bool isSameFile(const QString& first, const QString& second)
{
    struct stat a
    {
    };
    struct stat b
    {
    };
    return ::stat(QFile::encodeName(first).constData(), &a) == 0
        && ::stat(QFile::encodeName(second).constData(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
