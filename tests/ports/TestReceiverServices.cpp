#include <atomic>
#include <mutex>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QTcpSocket>
#include <QTest>
#include <QTextStream>

#include "ports/PortServices.h"
#include "ports/SystemReceiverPort.h"
#include "receiver/ReceiverExchange.h"
#include "support/LauncherFolder.h"
#include "support/LauncherRun.h"
#include "support/PtyReceiver.h"

using namespace Qt::StringLiterals;

namespace {

// "$body*hh" with its checksum and line end, as a receiver sends a sentence.
QByteArray sentence(const QByteArray& body)
{
    char sum = 0;
    for (const char c : body) {
        sum = char(sum ^ c);
    }
    return '$' + body + '*' + QByteArray::number(uchar(sum), 16).rightJustified(2, '0').toUpper() + "\r\n";
}

const QByteArray Position = sentence("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,")
    + sentence("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W");

bool gpsdPortTaken()
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress(QHostAddress::LocalHost), GpsdPort);
    return socket.waitForConnected(300);
}

// gpsd's own line about the devices it serves, as it answers "?DEVICES;".
QByteArray gpsdDeviceList()
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress(QHostAddress::LocalHost), GpsdPort);
    if (!socket.waitForConnected(300)) {
        return QByteArray();
    }
    socket.write("?DEVICES;\n");
    QByteArray text;
    const QDeadlineTimer deadline(2000);
    while (socket.waitForReadyRead(int(deadline.remainingTime()))) {
        text += socket.readAll();
        const qsizetype start = text.indexOf("{\"class\":\"DEVICES\"");
        const qsizetype end = start < 0 ? -1 : text.indexOf('\n', start);
        if (end >= 0) {
            return text.mid(start, end - start);
        }
    }
    return QByteArray();
}

// Whether gpsd serves the device and has made out what kind of receiver it is.
bool gpsdServesKnown(const QString& device)
{
    const QByteArray list = gpsdDeviceList();
    return list.contains("\"path\":\"" + device.toUtf8() + '"') && list.contains("\"driver\":");
}

bool holdsOpen(qint64 pid, const QString& device)
{
    const QFileInfoList links = QDir(u"/proc/%1/fd"_s.arg(pid)).entryInfoList(QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& link : links) {
        if (link.symLinkTarget() == device) {
            return true;
        }
    }
    return false;
}

// A receiver on a pseudo-terminal that gpsd serves, as its hotplug rules hand it a USB receiver: the
// receiver sends its position twice a second and answers the commands the test sends with "OK" in a
// sentence of its own (gpsd passes on only what it recognises as sentences).
struct GpsdReceiver
{
    PtyReceiver receiver;
    QTemporaryDir dir;
    QProcess gpsd;

    ~GpsdReceiver()
    {
        gpsd.terminate();
        gpsd.waitForFinished(5000);
        receiver.stop();
    }

    QString device() const { return receiver.slavePath(); }

    // Empty when gpsd runs on the receiver; else what stands in the way. A receiver that sends no
    // position is one whose type gpsd cannot make out.
    QString start(bool sendsPosition = true)
    {
        if (!receiver.isValid()) {
            return receiver.errorText();
        }
        if (gpsdPortTaken()) {
            return u"port %1 is taken by another program; gpsd for this test must listen there, as the launcher "
                   u"asks only that port"_s.arg(GpsdPort);
        }
        receiver.setTerminator("\r\n");
        receiver.setAnswerer([](const QByteArray& command) {
            return command.startsWith("$PO") || command.startsWith("$PTRV") ? PtyReceiver::text(sentence("PTRVA,OK"))
                                                                            : PtyReceiver::none();
        });
        if (sendsPosition) {
            receiver.setUnasked(Position, 500);
        }
        // gpsd runs as another user and leaves alone a device that another program has open.
        ::chmod(QFile::encodeName(device()).constData(), 0666);
        receiver.releaseSlave();
        receiver.start();
        gpsd.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        gpsd.start(
            u"gpsd"_s,
            {u"-N"_s, u"-n"_s, u"-S"_s, QString::number(GpsdPort), u"-F"_s, dir.filePath(u"gpsd.sock"_s), device()});
        if (!gpsd.waitForStarted()) {
            return u"gpsd did not start: "_s + gpsd.errorString();
        }
        return QString();
    }
};

// A pseudo-terminal whose slave side this process holds for exclusive use, as gpsd and ModemManager
// hold a real device; any user may open it otherwise.
struct ExclusiveTerminal
{
    int master = -1;
    int slave = -1;
    QString device;

    ExclusiveTerminal()
    {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
            return;
        }
        device = QString::fromLocal8Bit(::ptsname(master));
        ::chmod(::ptsname(master), 0666);
        slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (slave >= 0 && ::ioctl(slave, TIOCEXCL) != 0) {
            ::close(slave);
            slave = -1;
        }
    }
    ~ExclusiveTerminal()
    {
        if (slave >= 0) {
            ::close(slave);
        }
        if (master >= 0) {
            ::close(master);
        }
    }
};

// Starts a program that finds the system bus at the given address.
void startOnBus(QProcess& process, const QString& systemBus, const QString& program, const QStringList& arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DBUS_SYSTEM_BUS_ADDRESS"_s, systemBus);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
}

// Opens the port as the unprivileged user "nobody" would, with the launcher's own port, and returns
// what it says: "open", or the reason the warning shows.
QString openAsNobody(const QString& device, const QString& systemBus)
{
    QProcess open;
    startOnBus(open,
               systemBus,
               u"setpriv"_s,
               {u"--reuid=nobody"_s,
                u"--regid=nogroup"_s,
                u"--clear-groups"_s,
                QCoreApplication::applicationFilePath(),
                u"--open"_s,
                device});
    if (!open.waitForFinished(30000)) {
        return u"(no end)"_s;
    }
    return QString::fromUtf8(open.readAllStandardOutput()).trimmed();
}

} // namespace

class TestReceiverServices final : public QObject
{
    Q_OBJECT

private slots:
    void exchangeGoesThroughGpsd();
    void launcherSendsBothListsThroughGpsd();
    void receiverUnknownToGpsdIsLeftToIt();
    void busyPortOfAnotherUser();
    void modemManagerHoldsThePort();
};

void TestReceiverServices::exchangeGoesThroughGpsd()
{
    GpsdReceiver gpsd;
    const QString error = gpsd.start();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QTRY_VERIFY_WITH_TIMEOUT(gpsdServesKnown(gpsd.device()), 20000);
    QVERIFY(gpsdDevices(PortServiceTimeoutMs).contains(gpsd.device()));

    SystemReceiverPort port;
    QVERIFY(port.open(gpsd.device(), 4800));
    // Longer than one of gpsd's request lines carries.
    const QByteArray command = "$PTRVC,SET,NAV,1,2,3,4,5,6,7,8,9,10,11,12";
    port.write(command + "\r\n");
    QByteArray reply;
    QTRY_VERIFY((reply += port.read(255)).contains("OK"));
    QVERIFY(reply.contains(sentence("PTRVA,OK")));
    QVERIFY(gpsd.receiver.commands().contains(command));
    QVERIFY(!holdsOpen(QCoreApplication::applicationPid(), gpsd.device()));
    port.close();
    QVERIFY(gpsdServesKnown(gpsd.device()));

    // A binary form goes through gpsd as the same bytes: the exchange's list, on a port gpsd serves.
    struct : ExchangeObserver
    {
        void openFailed(const QString& text) override { problems.append(text); }
        void answered(const QString&) override { }
        void commandRefused(const RefusedCommand& refused) override { problems.append(refused.text); }
        void portFailed(const QString& text) override { problems.append(text); }
        QStringList problems;
    } observer;
    ReceiverExchange exchange(port, observer);
    exchange.open({gpsd.device(), 4800, "\r\n"});
    exchange.sendList(CommandList::After, {"!UBX CFG-RST 00 00 08 00", "$PTRVC,OFF"});
    exchange.runToEnd([](int pause) { QTest::qWait(pause); });
    QCOMPARE(observer.problems, QStringList());
    const QByteArray stop = QByteArray::fromHex("b56206040400000008001674");
    QTRY_VERIFY(gpsd.receiver.received().contains(stop + "$PTRVC,OFF\r\n"));
    exchange.close();

    // A device that gpsd does not serve is the serial line's, as before.
    PtyReceiver other;
    QVERIFY(port.open(other.slavePath(), 4800));
    QVERIFY(holdsOpen(QCoreApplication::applicationPid(), other.slavePath()));
}

void TestReceiverServices::launcherSendsBothListsThroughGpsd()
{
    GpsdReceiver gpsd;
    const QString error = gpsd.start();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QTRY_VERIFY_WITH_TIMEOUT(gpsdServesKnown(gpsd.device()), 20000);

    LauncherFolder folder;
    QVERIFY(folder.holdLauncherAndProgram(QStringLiteral(TROVENIX_LAUNCHER_PATH), "sleep 1\ntouch \"$1\"\n"));
    const QString ended = folder.path(u"ended"_s);
    folder.writeSettings(receiverRunSettings(gpsd.device(), 4800, folder.path(u"mapa"_s), ended.toLocal8Bit()));

    std::atomic<qint64> launcherPid {0};
    std::mutex mutex;
    QList<bool> openAtCommand;
    gpsd.receiver.setOnCommand([&](const QByteArray& command) {
        if (command.startsWith("$PO")) {
            const std::lock_guard<std::mutex> lock(mutex);
            openAtCommand.append(holdsOpen(launcherPid, gpsd.device()));
        }
    });
    QProcess launcher;
    QVERIFY(folder.startLauncher(launcher));
    launcherPid = launcher.processId();
    bool everOpen = false;
    QVERIFY(endsWithStatus0(launcher, 90000, [&] { everOpen = everOpen || holdsOpen(launcherPid, gpsd.device()); }));

    // Both lists on the wire in order, among what gpsd itself writes to the receiver.
    const QByteArray wire = gpsd.receiver.received();
    qsizetype at = 0;
    for (const QByteArray command : {"$PON,1\r\n", "$PON,2\r\n", "$POFF,1\r\n", "$POFF,2\r\n"}) {
        at = wire.indexOf(command, at);
        QVERIFY2(at >= 0, command.constData());
    }
    QVERIFY(!everOpen);
    {
        const std::lock_guard<std::mutex> lock(mutex);
        QCOMPARE(openAtCommand, QList<bool>({false, false, false, false}));
    }
    QVERIFY(gpsdServesKnown(gpsd.device()));
}

void TestReceiverServices::receiverUnknownToGpsdIsLeftToIt()
{
    GpsdReceiver gpsd;
    const QString error = gpsd.start(false);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QTRY_VERIFY_WITH_TIMEOUT(gpsdDevices(PortServiceTimeoutMs).contains(gpsd.device()), 20000);

    SystemReceiverPort port;
    QVERIFY(!port.open(gpsd.device(), 4800));
    QCOMPARE(port.openFailureReason(),
             u"Port obsługuje usługa gpsd, która nie rozpoznała jeszcze odbiornika, więc nie przekaże mu poleceń."_s);
    QVERIFY(!holdsOpen(QCoreApplication::applicationPid(), gpsd.device()));
    QVERIFY(gpsdDevices(PortServiceTimeoutMs).contains(gpsd.device()));
}

void TestReceiverServices::busyPortOfAnotherUser()
{
    if (::geteuid() != 0) {
        QSKIP("runs the port's opener as another user, which takes root");
    }
    ExclusiveTerminal terminal;
    QVERIFY(terminal.slave >= 0);
    QCOMPARE(openAsNobody(terminal.device, u"unix:path=/nonexistent"_s), u"Port jest zajęty przez inny program."_s);
}

void TestReceiverServices::modemManagerHoldsThePort()
{
    if (::geteuid() != 0) {
        QSKIP("runs the port's opener as another user, which takes root");
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The opener runs as another user and must reach the bus.
    QVERIFY(QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFile::ExeOther | QFile::ReadOther));
    const QString config = dir.filePath(u"bus.conf"_s);
    QFile configFile(config);
    QVERIFY(configFile.open(QIODevice::WriteOnly));
    configFile.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                     " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                     "<busconfig><listen>unix:path="
                     + QFile::encodeName(dir.filePath(u"system_bus_socket"_s))
                     + "</listen><auth>EXTERNAL</auth>"
                       "<policy context=\"default\"><allow user=\"*\"/><allow own=\"*\"/>"
                       "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                       "</policy></busconfig>\n");
    configFile.close();
    QProcess bus;
    bus.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    bus.start(u"dbus-daemon"_s, {u"--config-file="_s + config, u"--nofork"_s, u"--print-address=1"_s});
    QVERIFY(bus.waitForStarted());
    QTRY_VERIFY(bus.canReadLine());
    const QString address = QString::fromUtf8(bus.readLine()).trimmed();

    ExclusiveTerminal terminal;
    QVERIFY(terminal.slave >= 0);
    ExclusiveTerminal free;
    QProcess manager;
    startOnBus(manager,
               address,
               u"/usr/bin/python3"_s,
               {QStringLiteral(TROVENIX_TEST_SUPPORT) + u"/modem-manager-standin.py"_s,
                terminal.device.mid(5),
                u"ttyTrovenixNone"_s});
    QVERIFY(manager.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(manager.canReadLine(), 20000);

    // This process asks the private bus from here on.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", address.toUtf8());
    const QStringList held = modemManagerDevices(PortServiceTimeoutMs);
    QVERIFY(held.contains(terminal.device));
    QVERIFY(!held.contains(free.device));
    QCOMPARE(openAsNobody(terminal.device, address),
             u"Port jest zajęty przez usługę ModemManager, która uznała odbiornik za modem."_s);

    manager.terminate();
    manager.waitForFinished();
    bus.terminate();
    bus.waitForFinished();
}

// With "--open DEVICE" the test opens the device with the launcher's port and says what happened;
// the test runs it so as another user.
int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--open") == 0) {
        SystemReceiverPort port;
        const bool opened = port.open(QString::fromLocal8Bit(argv[2]), 9600);
        QTextStream(stdout) << (opened ? u"open"_s : port.openFailureReason()) << Qt::endl;
        return 0;
    }
    TestReceiverServices test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "TestReceiverServices.moc"
