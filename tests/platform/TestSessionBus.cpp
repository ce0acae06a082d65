#include <cstddef>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "platform/SessionBus.h"

using namespace Qt::StringLiterals;

// A bus is taken for one only when it answers: a real dbus-daemon does, a socket that takes the
// connection and then says nothing does not, and neither holds a program up past the time given.
class TestSessionBus final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void tellsABusThatAnswers_data();
    void tellsABusThatAnswers();
    void aSilentSessionBusIsSkipped();
    void dbusLaunchIsAskedWithABound_data();
    void dbusLaunchIsAskedWithABound();

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QByteArray m_busAddress;
    int m_silent = -1;
    int m_silentAbstract = -1;
};

namespace {

// A socket that takes connections into its queue and never reads or writes.
int silentSocket(const QByteArray& name)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(name.size()));
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0 || ::listen(fd, 8) != 0) {
        qFatal("no silent socket at %s", name.constData() + (name.startsWith('\0') ? 1 : 0));
    }
    return fd;
}

} // namespace

void TestSessionBus::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_daemon.start(u"dbus-daemon"_s, {u"--session"_s, u"--nofork"_s, u"--print-address=1"_s});
    QVERIFY(m_daemon.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(m_daemon.canReadLine(), 20000);
    m_busAddress = m_daemon.readLine().trimmed();
    m_silent = silentSocket(QFile::encodeName(m_dir.filePath(u"silent"_s)));
    m_silentAbstract = silentSocket('\0' + QFile::encodeName(m_dir.filePath(u"silent-abstract"_s)));
}

void TestSessionBus::cleanupTestCase()
{
    ::close(m_silent);
    ::close(m_silentAbstract);
    m_daemon.kill();
    m_daemon.waitForFinished();
}

void TestSessionBus::tellsABusThatAnswers_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<bool>("answers");
    const QByteArray silent = QFile::encodeName(m_dir.filePath(u"silent"_s));
    const QByteArray silentAbstract = QFile::encodeName(m_dir.filePath(u"silent-abstract"_s));
    const QByteArray missing = QFile::encodeName(m_dir.filePath(u"missing"_s));

    QTest::newRow("dbus-daemon") << m_busAddress << true;
    QTest::newRow("silent, path") << "unix:path=" + silent << false;
    QTest::newRow("silent, abstract") << "unix:abstract=" + silentAbstract << false;
    QTest::newRow("escaped path") << "unix:path=" + silent.toPercentEncoding("/") << false;
    QTest::newRow("no socket") << "unix:path=" + missing << false;
    // The first address a connection is made to is the one waited for.
    QTest::newRow("no socket, then the bus") << "unix:path=" + missing + ';' + m_busAddress << true;
    QTest::newRow("silent, then the bus") << "unix:path=" + silent + ';' + m_busAddress << false;
    QTest::newRow("not a local socket") << QByteArray("tcp:host=localhost,port=1") << true;
    QTest::newRow("disabled") << QByteArray("disabled:") << true;
}

void TestSessionBus::tellsABusThatAnswers()
{
    QFETCH(QByteArray, address);
    QFETCH(bool, answers);
    QCOMPARE(busAnswers(address, 300), answers);
}

void TestSessionBus::aSilentSessionBusIsSkipped()
{
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_busAddress);
    skipMissingSessionBus();
    QCOMPARE(qgetenv("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);

    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(m_dir.filePath(u"silent"_s)));
    skipMissingSessionBus();
    QCOMPARE(qgetenv("DBUS_SESSION_BUS_ADDRESS"), QByteArray("disabled:"));
}

void TestSessionBus::dbusLaunchIsAskedWithABound_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QByteArray>("expected");
    // As dbus-launch --binary-syntax tells it: the address and a NUL, the bus's process id and its
    // window.
    const QByteArray tells = "printf '%s\\0' '" + m_busAddress + "'; printf 'PPPPWWWWWWWW'\n";
    QTest::newRow("finds the display's bus") << tells << m_busAddress;
    // One that lost the race for the display sleeps before it tells the winner's address.
    QTest::newRow("late") << "sleep 20\n" + tells << QByteArray("disabled:");
    QTest::newRow("tells nothing") << QByteArray("exit 1\n") << QByteArray("disabled:");
    QTest::newRow("a bus that is gone") << "printf 'unix:path=" + QFile::encodeName(m_dir.filePath(u"missing"_s))
            + "\\0'\n" << QByteArray("disabled:");
}

void TestSessionBus::dbusLaunchIsAskedWithABound()
{
    QFETCH(QByteArray, script);
    QFETCH(QByteArray, expected);
    if (!QFile::exists(u"/var/lib/dbus/machine-id"_s) && !QFile::exists(u"/etc/machine-id"_s)) {
        QSKIP("no machine id: dbus-launch is not asked");
    }
    QTemporaryDir bin;
    QFile launch(bin.filePath(u"dbus-launch"_s));
    QVERIFY(launch.open(QIODevice::WriteOnly));
    launch.write("#!/bin/sh\nexec 2>/dev/null\n" + script);
    launch.close();
    QVERIFY(launch.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
    qputenv("DISPLAY", ":1");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("XDG_RUNTIME_DIR");
    skipMissingSessionBus();
    qputenv("PATH", path);
    QCOMPARE(qgetenv("DBUS_SESSION_BUS_ADDRESS"), expected);
}

QTEST_GUILESS_MAIN(TestSessionBus)
#include "TestSessionBus.moc"
