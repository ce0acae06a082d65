#include <atomic>
#include <thread>

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

#include "settings/SettingsFile.h"
#include "support/LauncherFolder.h"
#include "support/LauncherRun.h"
#include "support/PtyReceiver.h"
#include "support/SettingsText.h"

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(PtyReceiver::Answer)

// The real launcher against a receiver that misbehaves: it never answers, answers late, floods the
// line or is pulled out in the middle of a list. Whatever the receiver does, the launcher ends by
// itself once the program it started has ended, and keeps its window geometry.
class TestReceiverFaults final : public QObject
{
    Q_OBJECT

private slots:
    void endsAndKeepsTheGeometry_data();
    void endsAndKeepsTheGeometry();
    void stalledTalkingReceiverKeepsMemorySmall();
    void sendsNoPartOfACommandTooLongToRead();
};

namespace {

// Unbounded, the input grows by gigabytes within the run. AddressSanitizer's own shadow memory and the
// quarantine it keeps freed memory in (256 MiB) come on top of what the launcher holds.
#ifdef __SANITIZE_ADDRESS__
constexpr qint64 PeakLimitKiB = 512 * 1024;
#else
constexpr qint64 PeakLimitKiB = 100 * 1024;
#endif

// The largest resident size the process has had, in KiB (VmHWM), or -1 once it is gone.
qint64 peakResidentKiB(qint64 pid)
{
    QFile status(u"/proc/%1/status"_s.arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QRegularExpressionMatch match
        = QRegularExpression(u"VmHWM:\\s*(\\d+) kB"_s).match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

} // namespace

void TestReceiverFaults::endsAndKeepsTheGeometry_data()
{
    QTest::addColumn<PtyReceiver::Answer>("answer");
    QTest::addColumn<int>("pulledOutAt");
    QTest::addColumn<QByteArray>("onTheWire");

    const QByteArray all = "$PON,1\r\n$PON,2\r\n$POFF,1\r\n$POFF,2\r\n";
    QTest::newRow("never answers") << PtyReceiver::none() << 0 << all;
    // Each answer arrives after the launcher has looked and waits for the read after the next command.
    QTest::newRow("answers late") << PtyReceiver::Answer {"$GPTXT,late\r\n", 400} << 0 << all;
    // More than the port's 1024-byte queue after every command, never read to its end.
    QTest::newRow("floods the line") << PtyReceiver::Answer {PtyReceiver::nmea(1500), 0} << 0 << all;
    QTest::newRow("pulled out while switching on") << PtyReceiver::ok() << 1 << QByteArray("$PON,1\r\n");
    QTest::newRow("pulled out while switching off")
        << PtyReceiver::none() << 3 << QByteArray("$PON,1\r\n$PON,2\r\n$POFF,1\r\n");
}

void TestReceiverFaults::endsAndKeepsTheGeometry()
{
    QFETCH(PtyReceiver::Answer, answer);
    QFETCH(int, pulledOutAt);
    QFETCH(QByteArray, onTheWire);

    LauncherFolder folder;
    QVERIFY(folder.holdLauncherAndProgram(QStringLiteral(TROVENIX_LAUNCHER_PATH), "sleep 0.2\n"));

    PtyReceiver receiver;
    QVERIFY2(receiver.isValid(), qPrintable(receiver.errorText()));
    receiver.setTerminator("\r\n");
    receiver.setDefaultAnswer(answer);
    receiver.closeAfterCommands(pulledOutAt);
    receiver.start();

    folder.writeSettings(receiverRunSettings(receiver.slavePath(), 9600, folder.path(u"mapa"_s)));

    QProcess process;
    QVERIFY(folder.startLauncher(process));
    // No answer here is followed by the 5 s pause: a launcher that waits on the receiver runs past this.
    QVERIFY(endsWithStatus0(process, 30000));
    receiver.stop();

    QCOMPARE(receiver.received(), onTheWire);
    const QByteArray bytes = folder.settings();
    const qsizetype header = bytes.indexOf("\r\n[Window ");
    QVERIFY2(header >= 0, "no window geometry was written");
    const QByteArray section = bytes.mid(header + 3, bytes.indexOf(']', header) - header - 3);
    const SettingsFile settings(folder.settingsPath());
    for (const char* key : {"Left", "Top", "Width", "Height"}) {
        QVERIFY2(settings.readInteger(section, key, -1) >= 0, key);
    }
}

void TestReceiverFaults::stalledTalkingReceiverKeepsMemorySmall()
{
    // The receiver stops taking in what is sent but keeps sending position sentences at full speed,
    // while the launcher's switch-off commands wait to be written.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(master >= 0);
    QVERIFY(grantpt(master) == 0 && unlockpt(master) == 0);
    QVERIFY(fcntl(master, F_SETFL, O_NONBLOCK) == 0);
    const QString slave = QString::fromLocal8Bit(ptsname(master));
    {
        // Raw from the start, so nothing sent before the launcher opens the line is echoed back.
        const int line = ::open(ptsname(master), O_RDWR | O_NOCTTY);
        QVERIFY(line >= 0);
        termios raw {};
        QVERIFY(tcgetattr(line, &raw) == 0);
        cfmakeraw(&raw);
        QVERIFY(tcsetattr(line, TCSANOW, &raw) == 0);
        ::close(line);
    }

    LauncherFolder folder;
    QVERIFY(folder.holdLauncherAndProgram(QStringLiteral(TROVENIX_LAUNCHER_PATH), "exit 0\n"));
    // More than the line holds, in commands of the longest length a value keeps.
    constexpr int Commands = 60;
    const QByteArray command(2000, 'x');
    folder.writeSettings(SettingsText()
                             .section("Settings")
                             .set("StartApplication", 1)
                             .set("RS232Connect", 1)
                             .set("RS232Port", slave.toLocal8Bit())
                             .set("RS232BaudRate", 115200)
                             .set("CR", 1)
                             .set("LF", 1)
                             .set("SendAfter", 1)
                             .set("Interval", 1)
                             .programs({{"Mapa", folder.path(u"mapa"_s).toLocal8Bit()}})
                             .commands("SendAfter", QByteArrayList(Commands, command)));

    std::atomic<bool> stalled {true};
    std::atomic<bool> done {false};
    std::atomic<qint64> received {0};
    std::thread receiver([&] {
        QByteArray chunk;
        while (chunk.size() < 4096) {
            chunk += PtyReceiver::nmea(300);
        }
        char sink[4096];
        while (!done) {
            if (!stalled) {
                for (ssize_t got = ::read(master, sink, sizeof sink); got > 0;
                     got = ::read(master, sink, sizeof sink)) {
                    received += got;
                }
            }
            if (::write(master, chunk.constData(), size_t(chunk.size())) <= 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    });
    const auto stopReceiver = [&] {
        if (receiver.joinable()) {
            done = true;
            receiver.join();
            ::close(master);
        }
    };
    // A check that fails ends the test with the receiver stopped, not with its thread running.
    const auto stopOnReturn = qScopeGuard(stopReceiver);

    QProcess process;
    QVERIFY(folder.startLauncher(process));
    // Switching off begins about 6 s in and stalls a few seconds later; the write then waits.
    QElapsedTimer clock;
    clock.start();
    qint64 peak = 0;
    while (clock.elapsed() < 20000 && process.state() == QProcess::Running) {
        peak = std::max(peak, peakResidentKiB(process.processId()));
        process.waitForFinished(200);
    }
    const bool waitedOnTheWrite = process.state() == QProcess::Running;
    peak = std::max(peak, peakResidentKiB(process.processId()));
    stalled = false;
    QVERIFY(endsWithStatus0(process, 30000));
    stopReceiver();

    QVERIFY2(waitedOnTheWrite, "the launcher ended while the receiver took in nothing");
    QVERIFY2(peak > 0 && peak < PeakLimitKiB, qPrintable(QString::number(peak)));
    // Every command went out once the receiver read again.
    QCOMPARE(received.load(), qint64(Commands) * (command.size() + 2));
}

void TestReceiverFaults::sendsNoPartOfACommandTooLongToRead()
{
    LauncherFolder folder;
    QVERIFY(folder.holdLauncherAndProgram(QStringLiteral(TROVENIX_LAUNCHER_PATH), "exit 0\n"));

    PtyReceiver receiver;
    QVERIFY2(receiver.isValid(), qPrintable(receiver.errorText()));
    receiver.setTerminator("\r\n");
    receiver.start();

    // 1500 bytes as hexadecimal are more than a read of the settings file gives whole.
    QByteArray bytes;
    for (int i = 0; i < 1500; ++i) {
        bytes.append(char(0xB5));
    }
    const QByteArray longHex = "!HEX " + bytes.toHex(' ');
    folder.writeSettings(SettingsText()
                             .section("Settings")
                             .set("StartApplication", 1)
                             .set("RS232Connect", 1)
                             .set("RS232Port", receiver.slavePath().toLocal8Bit())
                             .set("CR", 1)
                             .set("LF", 1)
                             .set("SendBefore", 1)
                             .set("SendAfter", 1)
                             .set("Interval", 1)
                             .programs({{"Mapa", folder.path(u"mapa"_s).toLocal8Bit()}})
                             .commands("SendBefore", {longHex, "$PON,1"})
                             .commands("SendAfter", {"$POFF,1"}));
    // As much of it as a read gives would be a frame of 1021 bytes.
    QCOMPARE(SettingsFile(folder.settingsPath()).readString("SendBefore", "Command[0]", {}).size(), 2047);

    QProcess process;
    QVERIFY(folder.startLauncher(process));
    QVERIFY(endsWithStatus0(process, 30000));
    receiver.stop();

    QCOMPARE(receiver.received(), QByteArray("$PON,1\r\n$POFF,1\r\n"));
}

QTEST_GUILESS_MAIN(TestReceiverFaults)
#include "TestReceiverFaults.moc"
