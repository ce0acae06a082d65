#include "platform/GpsdReceiverPort.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QTcpSocket>

#include "platform/PortServices.h"

using namespace Qt::StringLiterals;

namespace {

// gpsd reads no request line longer than this, newline aside; a longer one is dropped unanswered.
constexpr qsizetype RequestLimit = 80;
// gpsd refuses to write to a device whose type it has not yet made out from what the device sent.
constexpr int TypeWaitMs = 5000;
constexpr int TypeRetryMs = 200;
constexpr int ReplyBaseMs = 1000;
constexpr int ReplyPerByteMs = 100;
// As much as the serial line keeps of what nobody read; what comes beyond it is dropped.
constexpr qsizetype InputQueueBytes = 16 * 1024;

QString devicePath(const QString& name)
{
    return QFileInfo(name.startsWith(u'/') ? name : u"/dev/"_s + name).canonicalFilePath();
}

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

// One connection to gpsd: its replies (one JSON object a line) and, once watching, what the device
// sends (sentences as they came, other packets as hex).
struct GpsdLink
{
    QTcpSocket socket;
    QByteArray partial;
    QList<QJsonObject> replies;
    QByteArray input;
    // The device as gpsd names it.
    QString device;
    bool watching = false;

    bool connectTo(quint16 port, int timeoutMs)
    {
        socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
        return socket.waitForConnected(timeoutMs);
    }

    bool connected() const { return socket.state() == QAbstractSocket::ConnectedState; }

    void take()
    {
        partial += socket.readAll();
        qsizetype end = partial.indexOf('\n');
        while (end >= 0) {
            const QByteArray line = partial.left(end + 1);
            partial.remove(0, end + 1);
            takeLine(line);
            end = partial.indexOf('\n');
        }
    }

    void takeLine(const QByteArray& line)
    {
        if (line.startsWith('{')) {
            const QJsonDocument reply = QJsonDocument::fromJson(line);
            if (reply.isObject()) {
                replies.append(reply.object());
            }
            return;
        }
        if (!watching) {
            return;
        }
        const QByteArray trimmed = line.trimmed();
        const QByteArray bytes = isHexDump(trimmed) ? QByteArray::fromHex(trimmed) : line;
        input.append(bytes.left(std::max<qsizetype>(0, InputQueueBytes - input.size())));
    }

    // Waits at most until the deadline for more from gpsd; false once the connection is gone.
    bool pump(const QDeadlineTimer& deadline)
    {
        if (socket.bytesAvailable() == 0 && connected()) {
            socket.waitForReadyRead(int(deadline.remainingTime()));
        }
        take();
        return connected();
    }

    bool send(const QByteArray& request) { return socket.write(request + '\n') == request.size() + 1; }

    // gpsd's next object of the given class, or of class ERROR; an empty object when none comes by
    // the deadline. Objects of other classes are passed over.
    QJsonObject awaitReply(const QString& kind, const QDeadlineTimer& deadline)
    {
        for (;;) {
            while (!replies.isEmpty()) {
                const QJsonObject reply = replies.takeFirst();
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

    QJsonArray devices(const QDeadlineTimer& deadline)
    {
        if (!send("?DEVICES;")) {
            return QJsonArray();
        }
        return awaitReply(u"DEVICES"_s, deadline).value(u"devices"_s).toArray();
    }

    // gpsd's entry for the device (a path with links resolved), or an empty object.
    QJsonObject servedDevice(const QString& path, const QDeadlineTimer& deadline)
    {
        const QJsonArray served = devices(deadline);
        for (const QJsonValue& entry : served) {
            const QJsonObject device = entry.toObject();
            if (devicePath(device.value(u"path"_s).toString()) == path) {
                return device;
            }
        }
        return QJsonObject();
    }

    static QByteArray request(const QByteArray& command, const QJsonObject& argument)
    {
        return command + QJsonDocument(argument).toJson(QJsonDocument::Compact);
    }

    QJsonObject writeRequest(const QByteArray& bytes, bool withPath) const
    {
        QJsonObject argument {{u"hexdata"_s, QString::fromLatin1(bytes.toHex())}};
        if (withPath) {
            argument.insert(u"path"_s, device);
        }
        return argument;
    }
};

} // namespace

struct GpsdReceiverPort::Link final : GpsdLink
{
};

GpsdReceiverPort::GpsdReceiverPort(quint16 port)
    : m_port(port)
{
}

GpsdReceiverPort::~GpsdReceiverPort() = default;

bool GpsdReceiverPort::open(const QString& name, int)
{
    close();
    m_serves = false;
    m_reason.clear();
    const QString path = name.isEmpty() ? QString() : devicePath(name);
    if (path.isEmpty()) {
        return false;
    }
    // One time limit for the whole question, connecting included.
    const QDeadlineTimer asking(PortServiceTimeoutMs);
    auto link = std::make_unique<Link>();
    if (!link->connectTo(m_port, int(asking.remainingTime()))) {
        return false;
    }
    QJsonObject device = link->servedDevice(path, asking);
    if (device.isEmpty()) {
        return false;
    }
    m_serves = true;
    link->device = device.value(u"path"_s).toString();
    const QDeadlineTimer typeWait(TypeWaitMs);
    while (!device.contains(u"driver"_s)) {
        if (typeWait.hasExpired()) {
            m_reason = u"Port obsługuje usługa gpsd, która nie rozpoznała jeszcze odbiornika, więc nie przekaże mu "
                       u"poleceń."_s;
            return false;
        }
        const QDeadlineTimer retry(TypeRetryMs);
        while (!retry.hasExpired() && link->pump(retry)) { }
        device = link->servedDevice(path, QDeadlineTimer(ReplyBaseMs));
        if (device.isEmpty()) {
            m_reason = u"Port obsługuje usługa gpsd, która przestała odpowiadać."_s;
            return false;
        }
    }
    QJsonObject watch {{u"enable"_s, true}, {u"raw"_s, 1}, {u"device"_s, link->device}};
    if (GpsdLink::request("?WATCH=", watch).size() > RequestLimit) {
        watch.remove(u"device"_s);
    }
    link->watching = true;
    if (!link->send(GpsdLink::request("?WATCH=", watch))
        || link->awaitReply(u"WATCH"_s, QDeadlineTimer(ReplyBaseMs)).value(u"class"_s) != u"WATCH"_s) {
        m_reason = u"Port obsługuje usługa gpsd, która przestała odpowiadać."_s;
        return false;
    }
    // Between the exchanges nothing reads the port, yet gpsd goes on sending; it is taken in as it
    // comes so that gpsd never sees a stalled client.
    Link* taking = link.get();
    QObject::connect(&link->socket, &QTcpSocket::readyRead, &link->socket, [taking] { taking->take(); });
    m_link = std::move(link);
    return true;
}

bool GpsdReceiverPort::servesDevice() const
{
    return m_serves;
}

bool GpsdReceiverPort::isOpen() const
{
    return m_link != nullptr;
}

QString GpsdReceiverPort::openFailureReason() const
{
    return m_reason;
}

void GpsdReceiverPort::write(const QByteArray& data)
{
    if (!m_link) {
        throw PortError(u"port zamknięty"_s);
    }
    Link& link = *m_link;
    // A path too long to leave room for the bytes is left out: the watch names the one device.
    const bool withPath
        = GpsdLink::request("?DEVICE=", link.writeRequest(QByteArray(8, ' '), true)).size() <= RequestLimit;
    const qsizetype overhead = GpsdLink::request("?DEVICE=", link.writeRequest(QByteArray(), withPath)).size();
    const qsizetype chunk = (RequestLimit - overhead) / 2;
    for (qsizetype at = 0; at < data.size(); at += chunk) {
        const QByteArray part = data.mid(at, chunk);
        QDeadlineTimer typeWait = QDeadlineTimer::Forever;
        for (;;) {
            if (!link.send(GpsdLink::request("?DEVICE=", link.writeRequest(part, withPath)))) {
                throw PortError(u"gpsd zakończył połączenie"_s);
            }
            const QJsonObject reply
                = link.awaitReply(u"DEVICE"_s, QDeadlineTimer(ReplyBaseMs + ReplyPerByteMs * part.size()));
            if (reply.isEmpty()) {
                throw PortError(link.connected() ? u"gpsd nie odpowiada"_s : u"gpsd zakończył połączenie"_s);
            }
            if (reply.value(u"class"_s) == u"DEVICE"_s) {
                break;
            }
            const QString message = reply.value(u"message"_s).toString();
            if (!message.endsWith(u"is unknown."_s)) {
                throw PortError(u"gpsd odmówił zapisu do odbiornika (%1)"_s.arg(message));
            }
            if (typeWait.isForever()) {
                typeWait.setRemainingTime(TypeWaitMs);
            }
            if (typeWait.hasExpired()) {
                throw PortError(u"gpsd nie rozpoznał odbiornika"_s);
            }
            const QDeadlineTimer retry(TypeRetryMs);
            while (!retry.hasExpired() && link.pump(retry)) { }
        }
    }
}

QByteArray GpsdReceiverPort::read(int maxBytes)
{
    if (!m_link) {
        throw PortError(u"port zamknięty"_s);
    }
    Link& link = *m_link;
    if (!link.pump(QDeadlineTimer(0)) && link.input.isEmpty()) {
        throw PortError(u"gpsd zakończył połączenie"_s);
    }
    QByteArray result = link.input.left(maxBytes);
    link.input.remove(0, result.size());
    return result;
}

void GpsdReceiverPort::close()
{
    if (m_link) {
        m_link->socket.abort();
        m_link.reset();
    }
}

QStringList gpsdDevices(int timeoutMs)
{
    const QDeadlineTimer asking(timeoutMs);
    GpsdLink link;
    if (!link.connectTo(GpsdPort, int(asking.remainingTime()))) {
        return {};
    }
    QStringList paths;
    const QJsonArray served = link.devices(asking);
    for (const QJsonValue& entry : served) {
        const QString path = entry.toObject().value(u"path"_s).toString();
        const QString device = devicePath(path);
        paths.append(device.isEmpty() ? path : device);
    }
    return paths;
}
