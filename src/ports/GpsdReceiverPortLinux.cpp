#include "ports/GpsdReceiverPort.h"

#include <QFileInfo>

#include "ports/DevicePath.h"
#include "ports/PortServices.h"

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

const QString StoppedAnswering = u"Port obsługuje usługa gpsd, która przestała odpowiadać."_s;

// Lets gpsd go on reading the device for a moment, taking in what it sends meanwhile.
void letGpsdRead(GpsdClient& client)
{
    const QDeadlineTimer retry(TypeRetryMs);
    while (!retry.hasExpired() && client.pump(retry)) { }
}

QJsonObject writeRequest(const QByteArray& bytes, const QString& device)
{
    QJsonObject argument {{u"hexdata"_s, QString::fromLatin1(bytes.toHex())}};
    if (!device.isEmpty()) {
        argument.insert(u"path"_s, device);
    }
    return argument;
}

} // namespace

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
    if (name.isEmpty() || !QFileInfo::exists(devicePath(name))) {
        return false;
    }
    const QString path = resolvedDevicePath(name);
    // One time limit for the whole question, connecting included.
    const QDeadlineTimer asking(PortServiceTimeoutMs);
    auto client = std::make_unique<GpsdClient>();
    if (!client->connectTo(m_port, asking)) {
        return false;
    }
    const QJsonObject device = client->servedDevice(path, asking);
    if (device.isEmpty()) {
        return false;
    }
    m_serves = true;
    m_device = device.value(u"path"_s).toString();
    if (!awaitReceiverType(*client, device, path) || !watch(*client)) {
        return false;
    }
    client->takeAsItComes();
    m_client = std::move(client);
    return true;
}

bool GpsdReceiverPort::awaitReceiverType(GpsdClient& client, QJsonObject device, const QString& path)
{
    const QDeadlineTimer typeWait(TypeWaitMs);
    while (!device.contains(u"driver"_s)) {
        if (typeWait.hasExpired()) {
            m_reason = u"Port obsługuje usługa gpsd, która nie rozpoznała jeszcze odbiornika, więc nie przekaże mu "
                       u"poleceń."_s;
            return false;
        }
        letGpsdRead(client);
        device = client.servedDevice(path, QDeadlineTimer(ReplyBaseMs));
        if (device.isEmpty()) {
            m_reason = StoppedAnswering;
            return false;
        }
    }
    return true;
}

bool GpsdReceiverPort::watch(GpsdClient& client)
{
    QJsonObject watch {{u"enable"_s, true}, {u"raw"_s, 1}, {u"device"_s, m_device}};
    if (GpsdClient::request("?WATCH=", watch).size() > RequestLimit) {
        watch.remove(u"device"_s);
    }
    client.keepDeviceInput(InputQueueBytes);
    if (!client.send(GpsdClient::request("?WATCH=", watch))
        || client.awaitReply(u"WATCH"_s, QDeadlineTimer(ReplyBaseMs)).value(u"class"_s) != u"WATCH"_s) {
        m_reason = StoppedAnswering;
        return false;
    }
    return true;
}

bool GpsdReceiverPort::servesDevice() const
{
    return m_serves;
}

bool GpsdReceiverPort::isOpen() const
{
    return m_client != nullptr;
}

QString GpsdReceiverPort::openFailureReason() const
{
    return m_reason;
}

void GpsdReceiverPort::write(const QByteArray& data)
{
    if (!m_client) {
        throw PortError::closed();
    }
    // A path too long to leave room for the bytes is left out: the watch names the one device.
    const bool withPath
        = GpsdClient::request("?DEVICE=", writeRequest(QByteArray(8, ' '), m_device)).size() <= RequestLimit;
    const QString device = withPath ? m_device : QString();
    const qsizetype overhead = GpsdClient::request("?DEVICE=", writeRequest(QByteArray(), device)).size();
    const qsizetype chunk = (RequestLimit - overhead) / 2;
    for (qsizetype at = 0; at < data.size(); at += chunk) {
        writePart(GpsdClient::request("?DEVICE=", writeRequest(data.mid(at, chunk), device)),
                  data.mid(at, chunk).size());
    }
}

void GpsdReceiverPort::writePart(const QByteArray& request, qsizetype bytes)
{
    GpsdClient& client = *m_client;
    QDeadlineTimer typeWait = QDeadlineTimer::Forever;
    for (;;) {
        if (!client.send(request)) {
            throw PortError(u"gpsd zakończył połączenie"_s);
        }
        const QJsonObject reply = client.awaitReply(u"DEVICE"_s, QDeadlineTimer(ReplyBaseMs + ReplyPerByteMs * bytes));
        if (reply.isEmpty()) {
            throw PortError(client.connected() ? u"gpsd nie odpowiada"_s : u"gpsd zakończył połączenie"_s);
        }
        if (reply.value(u"class"_s) == u"DEVICE"_s) {
            return;
        }
        const QString message = reply.value(u"message"_s).toString();
        if (!message.endsWith(u"is unknown."_s)) {
            throw PortError(u"gpsd odmówił zapisu do odbiornika (%1)"_s.arg(message));
        }
        // gpsd has not yet made out the receiver's type: it is given a while to.
        if (typeWait.isForever()) {
            typeWait.setRemainingTime(TypeWaitMs);
        }
        if (typeWait.hasExpired()) {
            throw PortError(u"gpsd nie rozpoznał odbiornika"_s);
        }
        letGpsdRead(client);
    }
}

QByteArray GpsdReceiverPort::read(int maxBytes)
{
    if (!m_client) {
        throw PortError::closed();
    }
    if (!m_client->pump(QDeadlineTimer(0)) && !m_client->hasDeviceInput()) {
        throw PortError(u"gpsd zakończył połączenie"_s);
    }
    return m_client->takeDeviceInput(maxBytes);
}

void GpsdReceiverPort::close()
{
    m_client.reset();
}
