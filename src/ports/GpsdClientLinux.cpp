#include "ports/GpsdClient.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QJsonDocument>
#include <QSocketNotifier>

#include "ports/DevicePath.h"

using namespace Qt::StringLiterals;

namespace {

// No line of gpsd's comes near this: it builds a reply in a buffer of 10240 bytes
// (GPS_JSON_RESPONSE_MAX in gpsd's gps_json.h). A longer line is not gpsd speaking, and the
// connection is dropped rather than the line kept growing.
constexpr qsizetype MaxLineBytes = 64 * 1024;
// What one turn takes in before it lets its caller look at the clock (or the event loop run): a
// peer that sends without end must not keep either waiting.
constexpr qsizetype TakenPerTurn = 64 * 1024;
// Replies nobody asked for yet; beyond this the oldest are dropped, as the device's input is.
constexpr qsizetype RepliesKept = 64;

bool isHexDump(const QByteArray& line)
{
    if (line.isEmpty() || line.size() % 2 != 0) {
        return false;
    }
    for (const char c : line) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

// Waits until the socket is ready for the events or the deadline passes; false on the deadline.
bool waitFor(int socket, short events, const QDeadlineTimer& deadline)
{
    pollfd entry {socket, events, 0};
    for (;;) {
        const qint64 remaining = deadline.remainingTime();
        const int result = ::poll(&entry, 1, remaining < 0 ? -1 : int(std::min<qint64>(remaining, INT32_MAX)));
        if (result >= 0 || errno != EINTR) {
            return result > 0;
        }
    }
}

} // namespace

GpsdClient::GpsdClient() = default;

GpsdClient::~GpsdClient()
{
    abort();
}

bool GpsdClient::connectTo(quint16 port, const QDeadlineTimer& deadline)
{
    abort();
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_socket < 0) {
        return false;
    }
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        return true;
    }
    int error = errno;
    if (error == EINPROGRESS && waitFor(m_socket, POLLOUT, deadline)) {
        socklen_t size = sizeof error;
        if (::getsockopt(m_socket, SOL_SOCKET, SO_ERROR, &error, &size) != 0) {
            error = errno;
        }
    }
    if (error != 0 && error != EISCONN) {
        abort();
        return false;
    }
    return true;
}

bool GpsdClient::connected() const
{
    return m_socket >= 0;
}

void GpsdClient::abort()
{
    m_partial.clear();
    // take() may end the connection from inside the notifier's own signal, so the notifier goes
    // once that has returned.
    if (m_notifier) {
        m_notifier->setEnabled(false);
        m_notifier.release()->deleteLater();
    }
    if (m_socket >= 0) {
        ::close(m_socket);
        m_socket = -1;
    }
}

bool GpsdClient::send(const QByteArray& request)
{
    const QByteArray line = request + '\n';
    qsizetype sent = 0;
    // A request is a few dozen bytes; a socket that takes none of it for a second is as good as gone.
    const QDeadlineTimer deadline(1000);
    while (connected() && sent < line.size()) {
        const ssize_t written = ::send(m_socket, line.constData() + sent, size_t(line.size() - sent), MSG_NOSIGNAL);
        if (written >= 0) {
            sent += written;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!waitFor(m_socket, POLLOUT, deadline)) {
                return false;
            }
        } else if (errno != EINTR) {
            abort();
        }
    }
    return sent == line.size();
}

void GpsdClient::take()
{
    char buffer[4096];
    qsizetype taken = 0;
    while (connected() && taken < TakenPerTurn) {
        const ssize_t received = ::recv(m_socket, buffer, sizeof buffer, 0);
        if (received > 0) {
            taken += received;
            m_partial.append(buffer, received);
            takeLines();
            continue;
        }
        if (received < 0 && errno == EINTR) {
            continue;
        }
        if (received == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
            abort();
        }
        break;
    }
}

void GpsdClient::takeLines()
{
    qsizetype start = 0;
    qsizetype end = m_partial.indexOf('\n');
    while (end >= 0) {
        takeLine(m_partial.sliced(start, end + 1 - start));
        start = end + 1;
        end = m_partial.indexOf('\n', start);
    }
    m_partial.remove(0, start);
    if (m_partial.size() > MaxLineBytes) {
        m_partial.clear();
        abort();
    }
}

void GpsdClient::takeLine(const QByteArray& line)
{
    if (line.startsWith('{')) {
        const QJsonDocument reply = QJsonDocument::fromJson(line);
        if (reply.isObject()) {
            m_replies.append(reply.object());
            if (m_replies.size() > RepliesKept) {
                m_replies.removeFirst();
            }
        }
        return;
    }
    if (m_inputLimit < 0) {
        return;
    }
    const QByteArray trimmed = line.trimmed();
    const QByteArray bytes = isHexDump(trimmed) ? QByteArray::fromHex(trimmed) : line;
    m_input.append(bytes.left(std::max<qsizetype>(0, m_inputLimit - m_input.size())));
}

bool GpsdClient::pump(const QDeadlineTimer& deadline)
{
    if (connected()) {
        waitFor(m_socket, POLLIN, deadline);
    }
    take();
    return connected();
}

void GpsdClient::takeAsItComes()
{
    if (!connected()) {
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(m_socket, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] {
        // A connection gpsd closed, or one dropped for a line too long, ends its notifier there.
        take();
    });
}

QJsonObject GpsdClient::awaitReply(const QString& kind, const QDeadlineTimer& deadline)
{
    for (;;) {
        while (!m_replies.isEmpty()) {
            const QJsonObject reply = m_replies.takeFirst();
            const QString replyClass = reply.value(u"class"_s).toString();
            if (replyClass == kind || replyClass == u"ERROR"_s) {
                return reply;
            }
        }
        if (deadline.hasExpired() || !pump(deadline)) {
            return QJsonObject();
        }
    }
}

QJsonArray GpsdClient::devices(const QDeadlineTimer& deadline)
{
    if (!send("?DEVICES;")) {
        return QJsonArray();
    }
    return awaitReply(u"DEVICES"_s, deadline).value(u"devices"_s).toArray();
}

QJsonObject GpsdClient::servedDevice(const QString& resolvedPath, const QDeadlineTimer& deadline)
{
    const QJsonArray served = devices(deadline);
    for (const QJsonValue& entry : served) {
        // Each path asks the file system; an answer that lists more than the time allows is no gpsd.
        if (deadline.hasExpired()) {
            return QJsonObject();
        }
        const QJsonObject device = entry.toObject();
        if (resolvedDevicePath(device.value(u"path"_s).toString()) == resolvedPath) {
            return device;
        }
    }
    return QJsonObject();
}

void GpsdClient::keepDeviceInput(qsizetype limit)
{
    m_inputLimit = limit;
}

QByteArray GpsdClient::takeDeviceInput(qsizetype maxBytes)
{
    QByteArray result = m_input.left(maxBytes);
    m_input.remove(0, result.size());
    return result;
}

bool GpsdClient::hasDeviceInput() const
{
    return !m_input.isEmpty();
}

QByteArray GpsdClient::request(const QByteArray& command, const QJsonObject& argument)
{
    return command + QJsonDocument(argument).toJson(QJsonDocument::Compact);
}

QStringList gpsdDevices(int timeoutMs)
{
    const QDeadlineTimer asking(timeoutMs);
    GpsdClient client;
    if (!client.connectTo(GpsdPort, asking)) {
        return {};
    }
    QStringList paths;
    const QJsonArray served = client.devices(asking);
    for (const QJsonValue& entry : served) {
        if (asking.hasExpired()) {
            return {};
        }
        paths.append(resolvedDevicePath(entry.toObject().value(u"path"_s).toString()));
    }
    return paths;
}
