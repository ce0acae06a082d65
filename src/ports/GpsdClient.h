#pragma once

#include <memory>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

class QSocketNotifier;

// gpsd's port on the local machine.
constexpr quint16 GpsdPort = 2947;

// One connection to gpsd on this machine, spoken through the system's own socket calls: its replies
// (one JSON object a line) and, once watching, what the watched device sends (sentences as they
// came, other packets given as hex). Every wait is bounded by a deadline the caller gives, and what
// is kept by a size: a line longer than gpsd ever sends ends the connection, as if gpsd had gone.
class GpsdClient final
{
public:
    GpsdClient();
    ~GpsdClient();
    GpsdClient(const GpsdClient&) = delete;
    GpsdClient& operator=(const GpsdClient&) = delete;

    bool connectTo(quint16 port, const QDeadlineTimer& deadline);
    bool connected() const;
    void abort();

    // Sends one request line; false when gpsd is gone.
    bool send(const QByteArray& request);
    // gpsd's next object of the given class, or of class ERROR; an empty object when none comes by
    // the deadline. Objects of other classes are passed over.
    QJsonObject awaitReply(const QString& kind, const QDeadlineTimer& deadline);
    // Waits at most until the deadline for more from gpsd; false once the connection is gone.
    bool pump(const QDeadlineTimer& deadline);
    // Takes in what gpsd sent as it comes, while the event loop runs, so that gpsd never sees a
    // stalled client between the exchanges.
    void takeAsItComes();

    QJsonArray devices(const QDeadlineTimer& deadline);
    // gpsd's entry for the device (compared with links resolved), or an empty object, also when
    // resolving the listed paths outlasts the deadline.
    QJsonObject servedDevice(const QString& resolvedPath, const QDeadlineTimer& deadline);

    // From now on what the device sends is kept, up to the given number of bytes.
    void keepDeviceInput(qsizetype limit);
    // The oldest kept input of the device, at most maxBytes.
    QByteArray takeDeviceInput(qsizetype maxBytes);
    bool hasDeviceInput() const;

    // "?DEVICE=" or "?WATCH=" with its argument, as one request line.
    static QByteArray request(const QByteArray& command, const QJsonObject& argument);

private:
    void take();
    void takeLines();
    void takeLine(const QByteArray& line);

    int m_socket = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QByteArray m_partial;
    QList<QJsonObject> m_replies;
    QByteArray m_input;
    qsizetype m_inputLimit = -1;
};

// The devices gpsd on this machine serves, with links resolved; empty when no gpsd answers within
// timeoutMs, resolving the paths included.
QStringList gpsdDevices(int timeoutMs);
