#include "platform/SessionBus.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStandardPaths>
#include <QString>

#include "core/FileDescriptor.h"

namespace {

// A value of an address with its %XX escapes decoded.
QByteArray unescaped(const QByteArray& value)
{
    return QByteArray::fromPercentEncoding(value);
}

// The socket's name in sockaddr_un form for "unix:path=…" or "unix:abstract=…"; empty for anything else.
QByteArray socketName(const QByteArray& entry)
{
    if (!entry.startsWith("unix:")) {
        return QByteArray();
    }
    for (const QByteArray& pair : entry.mid(5).split(',')) {
        if (pair.startsWith("path=")) {
            return unescaped(pair.mid(5));
        }
        if (pair.startsWith("abstract=")) {
            return '\0' + unescaped(pair.mid(9));
        }
    }
    return QByteArray();
}

bool waitFor(int socket, short events, const QDeadlineTimer& deadline)
{
    pollfd entry {socket, events, 0};
    for (;;) {
        const int result = ::poll(&entry, 1, int(std::max<qint64>(0, deadline.remainingTime())));
        if (result >= 0 || errno != EINTR) {
            return result > 0 && (entry.revents & events) != 0;
        }
    }
}

enum class Reply { NotConnected, Answered, Silent };

// Connects and authenticates as a D-Bus connection's first steps go (a NUL byte, then
// "AUTH EXTERNAL" with the user id in hexadecimal); answered when the bus says "OK" or "REJECTED"
// in time: either way it is there and awake.
Reply socketReply(const QByteArray& name, const QDeadlineTimer& deadline)
{
    sockaddr_un address {};
    if (name.size() >= qsizetype(sizeof address.sun_path)) {
        return Reply::NotConnected;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const auto length
        = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(name.size()) + (name.startsWith('\0') ? 0 : 1));
    const FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd.isValid()) {
        return Reply::NotConnected;
    }
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), length) != 0
        && !((errno == EINPROGRESS || errno == EAGAIN) && waitFor(fd.get(), POLLOUT, deadline))) {
        return Reply::NotConnected;
    }
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
        return Reply::NotConnected;
    }
    const QByteArray request = QByteArray(1, '\0') + "AUTH EXTERNAL " + QByteArray::number(::getuid()).toHex() + "\r\n";
    qsizetype sent = 0;
    while (sent < request.size()) {
        const ssize_t written
            = ::send(fd.get(), request.constData() + sent, size_t(request.size() - sent), MSG_NOSIGNAL);
        if (written > 0) {
            sent += written;
        } else if (written < 0 && errno != EAGAIN && errno != EINTR) {
            return Reply::Silent;
        } else if (!waitFor(fd.get(), POLLOUT, deadline)) {
            return Reply::Silent;
        }
    }
    QByteArray answer;
    while (!answer.contains('\n')) {
        if (!waitFor(fd.get(), POLLIN, deadline)) {
            return Reply::Silent;
        }
        char buffer[256];
        const ssize_t received = ::recv(fd.get(), buffer, sizeof buffer, 0);
        if (received == 0 || (received < 0 && errno != EAGAIN && errno != EINTR)) {
            return Reply::Silent;
        }
        if (received > 0) {
            answer.append(buffer, received);
        }
    }
    return answer.startsWith("OK") || answer.startsWith("REJECTED") ? Reply::Answered : Reply::Silent;
}

// The machine's id, where libdbus reads it.
QByteArray machineId()
{
    for (const char* path : {"/var/lib/dbus/machine-id", "/etc/machine-id"}) {
        QFile file(QString::fromLatin1(path));
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray id = file.read(64).trimmed();
            if (!id.isEmpty()) {
                return id;
            }
        }
    }
    return QByteArray();
}

// What libdbus does when no address is given, with a bound: dbus-launch finds the bus of this
// display, or starts one and keeps its address on the display. When several programs start
// together on a display without a bus, each dbus-launch starts a bus, and those that lose the race
// for the display stop theirs and sleep 3 s before they tell the winner's address; libdbus would
// wait for that. The address, or empty when dbus-launch tells none in time.
QByteArray autolaunchedAddress(const QString& dbusLaunch, const QDeadlineTimer& deadline)
{
    QByteArray id = machineId();
    if (id.isEmpty() || qEnvironmentVariableIsEmpty("DISPLAY")) {
        return QByteArray();
    }
    QByteArray program = QFile::encodeName(dbusLaunch);
    QByteArray autolaunch = "--autolaunch";
    QByteArray binary = "--binary-syntax";
    QByteArray closeStderr = "--close-stderr";
    char* const argv[] = {program.data(), autolaunch.data(), id.data(), binary.data(), closeStderr.data(), nullptr};
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return QByteArray();
    }
    const FileDescriptor output(fds[0]);
    FileDescriptor input(fds[1]);
    // Run in a grandchild, so that one still at work when the time is up is nobody's to wait for.
    const pid_t child = ::fork();
    if (child == 0) {
        if (::fork() == 0) {
            const int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (nothing >= 0 && ::dup2(nothing, STDIN_FILENO) >= 0 && ::dup2(fds[1], STDOUT_FILENO) >= 0) {
                ::execv(program.constData(), argv);
            }
        }
        ::_exit(0);
    }
    if (child < 0) {
        return QByteArray();
    }
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) { }
    input.close();
    // "--binary-syntax": the address ends with a NUL; the bus's process id and window follow.
    QByteArray said;
    while (!said.contains('\0')) {
        if (!waitFor(output.get(), POLLIN, deadline)) {
            return QByteArray();
        }
        char buffer[256];
        const ssize_t received = ::read(output.get(), buffer, sizeof buffer);
        if (received == 0 || (received < 0 && errno != EAGAIN && errno != EINTR) || said.size() > 4096) {
            return QByteArray();
        }
        if (received > 0) {
            said.append(buffer, received);
        }
    }
    return said.left(said.indexOf('\0'));
}

} // namespace

bool busAnswers(const QByteArray& address, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // libdbus takes the first address it can connect to, and then waits for that one.
    bool anySocket = false;
    for (const QByteArray& entry : address.split(';')) {
        const QByteArray name = socketName(entry);
        if (name.isEmpty()) {
            if (!entry.isEmpty()) {
                return true; // a transport not tried here
            }
            continue;
        }
        anySocket = true;
        const Reply reply = socketReply(name, deadline);
        if (reply != Reply::NotConnected) {
            return reply == Reply::Answered;
        }
    }
    return !anySocket;
}

void skipMissingSessionBus()
{
    // libdbus's own order: the address given, the user's bus in the runtime folder, dbus-launch.
    const QDeadlineTimer deadline(BusAnswerMs);
    QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (address.isEmpty()) {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        const QString dbusLaunch = QStandardPaths::findExecutable(QStringLiteral("dbus-launch"));
        if (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"))) {
            address = "unix:path=" + QFile::encodeName(runtime + QStringLiteral("/bus"));
        } else if (!dbusLaunch.isEmpty()) {
            address = autolaunchedAddress(dbusLaunch, deadline);
            if (!address.isEmpty() && busAnswers(address, int(std::max<qint64>(1, deadline.remainingTime())))) {
                qputenv("DBUS_SESSION_BUS_ADDRESS", address);
                return;
            }
            address.clear();
        }
    }
    if (!address.isEmpty() && busAnswers(address, int(std::max<qint64>(1, deadline.remainingTime())))) {
        return;
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}
