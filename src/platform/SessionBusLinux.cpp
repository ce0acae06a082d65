#include "platform/SessionBus.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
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
    QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (address.isEmpty()) {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"))) {
            address = "unix:path=" + QFile::encodeName(runtime + QStringLiteral("/bus"));
        } else if (!QStandardPaths::findExecutable(QStringLiteral("dbus-launch")).isEmpty()) {
            return;
        }
    }
    if (!address.isEmpty() && busAnswers(address, BusAnswerMs)) {
        return;
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}
