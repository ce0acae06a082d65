#include <csignal>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include "support/LauncherFolder.h"
#include "support/LauncherRun.h"
#include "support/PtyReceiver.h"

using namespace Qt::StringLiterals;

// The real launcher on an X server of its own, with a receiver and a program that runs until the
// launcher is ended from outside: by a signal (logout, shutdown, kill, the terminal closed) or by the
// X server going away. The receiver is switched off every time.
class TestLauncherEndings final : public QObject
{
    Q_OBJECT

private slots:
    void switchesTheReceiverOff_data();
    void switchesTheReceiverOff();
    void secondSignalEndsAtOnce();
    void signalDuringStartUpEndsAtOnce_data();
    void signalDuringStartUpEndsAtOnce();
};

namespace {

enum class Ending { Terminate, Interrupt, HangUp, DisplayGone };

// A private X server on a free display.
struct XServer
{
    QProcess process;
    QString display;

    bool start()
    {
        process.start(u"Xvfb"_s, {u"-displayfd"_s, u"1"_s, u"-nolisten"_s, u"tcp"_s, u"-noreset"_s});
        if (!process.waitForStarted() || !process.waitForReadyRead(30000)) {
            return false;
        }
        display = u':' + QString::fromLatin1(process.readLine().trimmed());
        return display.size() > 1;
    }
    ~XServer()
    {
        process.kill();
        process.waitForFinished();
    }
};

struct Run
{
    LauncherFolder folder;
    XServer x;
    PtyReceiver receiver;
    QProcess launcher;

    // Starts the launcher and waits until it switched the receiver on and started its program.
    void start(const QList<PtyReceiver::Answer>& script)
    {
        launch(script, {"$PON,1", "$PON,2"});
        if (QTest::currentTestFailed()) {
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folder.path(u"started"_s)), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(receiver.commands().size(), 2, 30000);
    }

    void launch(const QList<PtyReceiver::Answer>& script, const QByteArrayList& before)
    {
        QVERIFY(x.start());
        QVERIFY(folder.holdLauncherAndProgram(
            QStringLiteral(TROVENIX_LAUNCHER_PATH),
            "d=$(dirname \"$0\")\ntouch \"$d/started\"\nwhile [ -d \"$d\" ]; do sleep 0.2; done\n"));
        QVERIFY2(receiver.isValid(), qPrintable(receiver.errorText()));
        receiver.setTerminator("\r\n");
        receiver.setScript(script);
        receiver.start();
        folder.writeSettings(
            receiverRunSettings(receiver.slavePath(), 9600, folder.path(u"mapa"_s), QByteArray(), before));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        environment.insert(u"DISPLAY"_s, x.display);
        environment.remove(u"WAYLAND_DISPLAY"_s);
        environment.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
        launcher.setProcessEnvironment(environment);
        launcher.setProcessChannelMode(QProcess::ForwardedChannels);
        launcher.setWorkingDirectory(folder.dir.path());
        launcher.start(folder.path(u"Trovenix"_s), {});
        QVERIFY(launcher.waitForStarted());
    }

    void signal(int number) { QCOMPARE(::kill(pid_t(launcher.processId()), number), 0); }
};

} // namespace

void TestLauncherEndings::switchesTheReceiverOff_data()
{
    QTest::addColumn<Ending>("ending");
    QTest::newRow("SIGTERM") << Ending::Terminate;
    QTest::newRow("SIGINT") << Ending::Interrupt;
    QTest::newRow("SIGHUP") << Ending::HangUp;
    QTest::newRow("X server gone") << Ending::DisplayGone;
}

void TestLauncherEndings::switchesTheReceiverOff()
{
    QFETCH(Ending, ending);
    Run run;
    run.start({});
    if (QTest::currentTestFailed()) {
        return;
    }
    switch (ending) {
    case Ending::Terminate:
        run.signal(SIGTERM);
        break;
    case Ending::Interrupt:
        run.signal(SIGINT);
        break;
    case Ending::HangUp:
        run.signal(SIGHUP);
        break;
    case Ending::DisplayGone:
        run.x.process.kill();
        break;
    }
    if (ending == Ending::DisplayGone) {
        QTRY_VERIFY_WITH_TIMEOUT(run.launcher.state() == QProcess::NotRunning, 60000);
        // The window system's plugin ends the process; nothing of the window can be asked any more.
        QCOMPARE(run.launcher.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.launcher.exitCode(), 1);
    } else {
        QVERIFY(endsWithStatus0(run.launcher, 60000));
    }
    run.receiver.waitForCommands(4, 5000);
    QCOMPARE(run.receiver.received(), QByteArray("$PON,1\r\n$PON,2\r\n$POFF,1\r\n$POFF,2\r\n"));
    QCOMPARE(run.folder.settings().contains("[Window "), ending != Ending::DisplayGone);
}

void TestLauncherEndings::secondSignalEndsAtOnce()
{
    Run run;
    // The first switch-off command is answered, and its balloon is followed by a long pause.
    run.start({PtyReceiver::none(), PtyReceiver::none(), PtyReceiver::ok()});
    if (QTest::currentTestFailed()) {
        return;
    }
    run.signal(SIGTERM);
    QTRY_COMPARE_WITH_TIMEOUT(run.receiver.commands().size(), 3, 30000);
    run.signal(SIGTERM);
    QTRY_VERIFY_WITH_TIMEOUT(run.launcher.state() == QProcess::NotRunning, 30000);
    QCOMPARE(run.launcher.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.launcher.exitCode(), 128 + SIGTERM);
    QVERIFY(!run.receiver.waitForCommands(4, 1000));
    QVERIFY(!run.folder.settings().contains("[Window "));
}

void TestLauncherEndings::signalDuringStartUpEndsAtOnce_data()
{
    QTest::addColumn<QList<int>>("requests");
    QTest::newRow("SIGTERM") << QList<int> {SIGTERM};
    QTest::newRow("SIGHUP") << QList<int> {SIGHUP};
    // A login session's scope stopped by systemd: one request, not a second one that ends at once.
    QTest::newRow("SIGTERM and SIGHUP at once") << QList<int> {SIGTERM, SIGHUP};
}

void TestLauncherEndings::signalDuringStartUpEndsAtOnce()
{
    QFETCH(QList<int>, requests);
    Run run;
    // Held up in the longest pause a list can ask for, which the signal cuts short.
    run.launch({}, {"$PON,1", "!WAIT 60000", "$PON,2"});
    if (QTest::currentTestFailed()) {
        return;
    }
    QVERIFY(run.receiver.waitForCommands(1, 30000));
    QTest::qWait(300);
    for (const int number : requests) {
        run.signal(number);
    }
    QElapsedTimer clock;
    clock.start();
    // Loose: well short of the pause; the launcher's own speed is not the point here.
    QVERIFY(endsWithStatus0(run.launcher, 20000));
    QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
    run.receiver.waitForCommands(3, 5000);
    QCOMPARE(run.receiver.received(), QByteArray("$PON,1\r\n$POFF,1\r\n$POFF,2\r\n"));
    QVERIFY(!QFile::exists(run.folder.path(u"started"_s)));
}

QTEST_GUILESS_MAIN(TestLauncherEndings)
#include "TestLauncherEndings.moc"
