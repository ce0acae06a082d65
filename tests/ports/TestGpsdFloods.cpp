#include <cerrno>
#include <cstring>

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QProcess>
#include <QTcpSocket>
#include <QTest>

#include "ports/GpsdReceiverPort.h"
#include "ports/PortServices.h"
#include "support/LauncherFolder.h"
#include "support/LauncherRun.h"
#include "support/PtyReceiver.h"

using namespace Qt::StringLiterals;

// Something on gpsd's port that floods whoever asks: one endless line, one endless JSON object, a
// list of 100 000 devices, or replies without end. Every question ends as "no gpsd": the port
// list marks nothing, the receiver's own line is used, and the launcher sends both lists on it and
// ends. How much memory and time the floods cost is measured by bench/run.
class TestGpsdFloods final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void questionEndsAsNoGpsd_data();
    void questionEndsAsNoGpsd();
    void launcherSendsBothListsOnItsOwnLine_data();
    void launcherSendsBothListsOnItsOwnLine();

private:
    static void floods();
};

namespace {

// Moves this process, and every process it starts, into a network of its own with only a loopback
// device, so that the flood is seen by nothing else on the machine. As root, or in a user namespace
// of its own where the system allows them.
bool enterPrivateNetwork()
{
    if (::unshare(CLONE_NEWNET) != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
        return false;
    }
    const int control = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (control < 0) {
        return false;
    }
    ifreq request {};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ::ioctl(control, SIOCGIFFLAGS, &request) == 0;
    if (up) {
        request.ifr_flags = short(request.ifr_flags | IFF_UP);
        up = ::ioctl(control, SIOCSIFFLAGS, &request) == 0;
    }
    ::close(control);
    return up;
}

bool gpsdPortTaken()
{
    QTcpSocket socket;
    socket.connectToHost(u"127.0.0.1"_s, GpsdPort);
    return socket.waitForConnected(300);
}

// The flood, running until the object goes.
struct Flood
{
    QProcess process;

    bool start(const QByteArray& mode, const QString& device)
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(GPSD_FLOOD_PATH), {QString::fromLatin1(mode), device});
        return process.waitForStarted() && process.waitForReadyRead(5000) && process.readLine().startsWith("listening");
    }

    ~Flood()
    {
        process.kill();
        process.waitForFinished();
    }
};

} // namespace

void TestGpsdFloods::initTestCase()
{
    if (!enterPrivateNetwork() && gpsdPortTaken()) {
        QSKIP("no network of its own can be made here, and gpsd's port is taken");
    }
}

void TestGpsdFloods::floods()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::newRow("one endless line") << QByteArray("line");
    QTest::newRow("one endless JSON object") << QByteArray("json");
    QTest::newRow("100 000 devices") << QByteArray("devices");
    QTest::newRow("replies without end") << QByteArray("replies");
}

void TestGpsdFloods::questionEndsAsNoGpsd_data()
{
    floods();
}

void TestGpsdFloods::questionEndsAsNoGpsd()
{
    QFETCH(QByteArray, mode);
    PtyReceiver receiver;
    QVERIFY2(receiver.isValid(), qPrintable(receiver.errorText()));
    Flood flood;
    QVERIFY(flood.start(mode, receiver.slavePath()));

    // What the configurator's port list marks.
    QCOMPARE(gpsdDevices(PortServiceTimeoutMs), QStringList());
    // What the launcher asks before it opens the port: the device is not left to the flood.
    GpsdReceiverPort port(GpsdPort);
    QVERIFY(!port.open(receiver.slavePath(), 9600));
    QVERIFY(!port.servesDevice());
    QVERIFY(port.openFailureReason().isEmpty());
}

void TestGpsdFloods::launcherSendsBothListsOnItsOwnLine_data()
{
    floods();
}

void TestGpsdFloods::launcherSendsBothListsOnItsOwnLine()
{
    QFETCH(QByteArray, mode);
    LauncherFolder folder;
    QVERIFY(folder.holdLauncherAndProgram(QStringLiteral(TROVENIX_LAUNCHER_PATH), "exit 0\n"));

    PtyReceiver receiver;
    QVERIFY2(receiver.isValid(), qPrintable(receiver.errorText()));
    receiver.setTerminator("\r\n");
    receiver.start();
    Flood flood;
    QVERIFY(flood.start(mode, receiver.slavePath()));
    folder.writeSettings(receiverRunSettings(receiver.slavePath(), 9600, folder.path(u"mapa"_s)));

    QProcess process;
    QVERIFY(folder.startLauncher(process));
    QVERIFY(endsWithStatus0(process, 60000));
    receiver.stop();
    QCOMPARE(receiver.received(), QByteArray("$PON,1\r\n$PON,2\r\n$POFF,1\r\n$POFF,2\r\n"));
}

QTEST_GUILESS_MAIN(TestGpsdFloods)
#include "TestGpsdFloods.moc"
