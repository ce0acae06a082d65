#include <memory>
#include <mutex>

#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include "support/LauncherFolder.h"
#include "support/LauncherRun.h"
#include "support/PtyReceiver.h"
#include "support/StandInReceiver.h"

using namespace Qt::StringLiterals;

// The real launcher in a folder of its own, with a settings file, a pseudo-terminal receiver and a
// stand-in navigation program that leaves a mark when it ends.
class TestReceiverEndToEnd final : public QObject
{
    Q_OBJECT

private slots:
    void switchesTheReceiverOnAndOffAroundTheProgram();
    void switchesOffAReceiverPluggedInAgain_data();
    void switchesOffAReceiverPluggedInAgain();
    void switchesOffAReceiverPluggedInAgainWhileSwitchingOn();
    void waitsForAReceiverThatAppearsAfterStart();
    void tellsWhetherTheReceiverWentQuiet_data();
    void tellsWhetherTheReceiverWentQuiet();
};

namespace {

// A program that leaves "started" beside itself and runs until the test leaves "go" there.
constexpr QByteArrayView UntilGo = "d=$(dirname \"$0\")\ntouch \"$d/started\"\n"
                                   "while [ ! -e \"$d/go\" ]; do sleep 0.1; done\n";

} // namespace

void TestReceiverEndToEnd::switchesTheReceiverOnAndOffAroundTheProgram()
{
    LauncherFolder folder;
    QVERIFY(folder.holdLauncherAndProgram(QStringLiteral(TROVENIX_LAUNCHER_PATH), "sleep 1\ntouch \"$1\"\n"));
    const QString program = folder.path(u"mapa"_s);
    const QString ended = folder.path(u"ended"_s);

    PtyReceiver receiver;
    QVERIFY2(receiver.isValid(), qPrintable(receiver.errorText()));
    receiver.setTerminator("\r\n");
    receiver.setScript(
        {PtyReceiver::ok(), PtyReceiver::ok(), PtyReceiver::text("ERR\r\n"), PtyReceiver::text("ERR\r\n")});
    std::mutex mutex;
    QList<bool> programEndedAtCommand;
    receiver.setOnCommand([&](const QByteArray&) {
        const std::lock_guard<std::mutex> lock(mutex);
        programEndedAtCommand.append(QFile::exists(ended));
    });
    receiver.start();

    folder.writeSettings(receiverRunSettings(receiver.slavePath(), 4800, program, ended.toLocal8Bit()));

    QProcess process;
    QVERIFY(folder.startLauncher(process));
    QVERIFY(endsWithStatus0(process, 90000));
    // The last command may still be on its way through the line when the launcher has ended.
    QVERIFY(receiver.waitForCommands(4, 5000));
    receiver.stop();

    QCOMPARE(receiver.received(), QByteArray("$PON,1\r\n$PON,2\r\n$POFF,1\r\n$POFF,2\r\n"));
    QCOMPARE(programEndedAtCommand, QList<bool>({false, false, true, true}));
    QVERIFY(folder.settings().contains("[Window "));
}

void TestReceiverEndToEnd::switchesOffAReceiverPluggedInAgain_data()
{
    QTest::addColumn<QByteArray>("unasked");
    QTest::addColumn<bool>("comesBack");
    // The launcher hears the hang-up while the program runs.
    QTest::newRow("plugged in again") << QByteArray() << true;
    // Position sentences fill the port's queue, after which the port no longer reads and hears nothing.
    QTest::newRow("plugged in again, queue full") << PtyReceiver::nmea(3000) << true;
    QTest::newRow("never comes back") << QByteArray() << false;
}

void TestReceiverEndToEnd::switchesOffAReceiverPluggedInAgain()
{
    QFETCH(QByteArray, unasked);
    QFETCH(bool, comesBack);
    // The stored port is a stable name, a link as under /dev/serial/by-id, to the line of the moment.
    LauncherFolder folder;
    QVERIFY(folder.holdLauncherAndProgram(QStringLiteral(TROVENIX_LAUNCHER_PATH), UntilGo.toByteArray()));
    const QString link = folder.path(u"gps"_s);
    auto first = std::make_unique<PtyReceiver>();
    QVERIFY2(first->isValid(), qPrintable(first->errorText()));
    first->setTerminator("\r\n");
    first->setScript({PtyReceiver::none(), PtyReceiver::text(unasked)});
    first->start();
    QVERIFY(QFile::link(first->slavePath(), link));
    folder.writeSettings(receiverRunSettings(link, 9600, folder.path(u"mapa"_s)));

    QProcess process;
    QVERIFY(folder.startLauncher(process));
    // Start-up is over once the program runs.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folder.path(u"started"_s)), 30000);
    QCOMPARE(first->commands().size(), 2);

    // Pulled out: the line hangs up; pushed back: a new line under the same name.
    first.reset();
    QVERIFY(QFile::remove(link));
    PtyReceiver second;
    QVERIFY2(second.isValid(), qPrintable(second.errorText()));
    second.setTerminator("\r\n");
    second.start();
    if (comesBack) {
        QVERIFY(QFile::link(second.slavePath(), link));
    }
    QVERIFY(folder.writeFile(u"go"_s, QByteArray()));

    QVERIFY(endsWithStatus0(process, 60000));
    second.waitForCommands(comesBack ? 2 : 1, 5000);
    QCOMPARE(second.received(), comesBack ? QByteArray("$POFF,1\r\n$POFF,2\r\n") : QByteArray());
    QVERIFY(folder.settings().contains("[Window "));
}

void TestReceiverEndToEnd::switchesOffAReceiverPluggedInAgainWhileSwitchingOn()
{
    // Pulled out during "SendBefore" and pushed back half a second later under the same stable name.
    LauncherFolder folder;
    QVERIFY(folder.holdLauncherAndProgram(QStringLiteral(TROVENIX_LAUNCHER_PATH), UntilGo.toByteArray()));
    const QString link = folder.path(u"gps"_s);
    auto first = std::make_unique<PtyReceiver>();
    QVERIFY2(first->isValid(), qPrintable(first->errorText()));
    first->setTerminator("\r\n");
    first->start();
    QVERIFY(QFile::link(first->slavePath(), link));
    folder.writeSettings(
        receiverRunSettings(link, 9600, folder.path(u"mapa"_s), QByteArray(), {"$PON,1", "!WAIT 2000", "$PON,2"}));

    QProcess process;
    QVERIFY(folder.startLauncher(process));
    QVERIFY(first->waitForCommands(1, 30000));
    const QByteArray firstReceived = first->received();
    first.reset();
    QVERIFY(QFile::remove(link));
    PtyReceiver second;
    QVERIFY2(second.isValid(), qPrintable(second.errorText()));
    second.setTerminator("\r\n");
    second.start();
    QTest::qWait(500);
    QVERIFY(QFile::link(second.slavePath(), link));

    // The rest of the list is dropped with the line; the program still runs.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folder.path(u"started"_s)), 30000);
    QVERIFY(second.received().isEmpty());
    QVERIFY(folder.writeFile(u"go"_s, QByteArray()));
    QVERIFY(endsWithStatus0(process, 60000));
    second.waitForCommands(2, 5000);
    QCOMPARE(firstReceived, QByteArray("$PON,1\r\n"));
    QCOMPARE(second.received(), QByteArray("$POFF,1\r\n$POFF,2\r\n"));
}

void TestReceiverEndToEnd::waitsForAReceiverThatAppearsAfterStart()
{
    // A USB receiver that appears a moment after the launcher started at login.
    LauncherFolder folder;
    QVERIFY(folder.holdLauncherAndProgram(QStringLiteral(TROVENIX_LAUNCHER_PATH), UntilGo.toByteArray()));
    PtyReceiver receiver;
    QVERIFY2(receiver.isValid(), qPrintable(receiver.errorText()));
    receiver.setTerminator("\r\n");
    receiver.start();
    const QString link = folder.path(u"gps"_s);
    folder.writeSettings(receiverRunSettings(link, 9600, folder.path(u"mapa"_s)));

    QProcess process;
    QVERIFY(folder.startLauncher(process));
    bool linked = false;
    QTimer::singleShot(1000, [&] { linked = QFile::link(receiver.slavePath(), link); });
    // A warning instead would wait for an answer nobody gives, and nothing would be sent.
    QTRY_VERIFY_WITH_TIMEOUT(receiver.commands().size() == 2, 30000);
    QVERIFY(linked);
    QVERIFY(folder.writeFile(u"go"_s, QByteArray()));
    QVERIFY(endsWithStatus0(process, 60000));
    receiver.waitForCommands(4, 5000);
    QCOMPARE(receiver.received(), QByteArray("$PON,1\r\n$PON,2\r\n$POFF,1\r\n$POFF,2\r\n"));
}

QTEST_GUILESS_MAIN(TestReceiverEndToEnd)
void TestReceiverEndToEnd::tellsWhetherTheReceiverWentQuiet_data()
{
    QTest::addColumn<StandIn>("standIn");
    QTest::addColumn<QByteArrayList>("before");
    QTest::addColumn<QByteArrayList>("after");
    // What the launcher's standard error tells of the end: a word it holds, or nothing of either.
    QTest::addColumn<QString>("verdict");

    // Standby, acknowledged with PMTK001 (NMEA Manual based on MediaTek chipset, 2.11).
    QTest::newRow("MediaTek, standby") << StandIn::MediaTek << QByteArrayList {"$PMTK000*32"}
                                       << QByteArrayList {"$PMTK161,0*28"} << u"ucichł"_s;
    // A command it does not know: it sends on.
    QTest::newRow("MediaTek, ignored") << StandIn::MediaTek << QByteArrayList {"$PMTK000*32"}
                                       << QByteArrayList {"$PMTK000*32"} << u"nadal nadaje"_s;
    // The controlled GNSS stop (u-blox ZED-F9P Interface Description R04, 5.9.21).
    QTest::newRow("u-blox, GNSS stop") << StandIn::UbloxBinary << QByteArrayList {"!UBX CFG-RST 00 00 09 00"}
                                       << QByteArrayList {"!UBX CFG-RST 00 00 08 00"} << u"ucichł"_s;
    // A modem's AT port sends nothing unasked but its answers: its silence proves nothing.
    QTest::newRow("modem, nothing unasked")
        << StandIn::Modem << QByteArrayList {"AT+QGPS=1"} << QByteArrayList {"AT+QGPSEND"} << QString();
}

void TestReceiverEndToEnd::tellsWhetherTheReceiverWentQuiet()
{
    QFETCH(StandIn, standIn);
    QFETCH(QByteArrayList, before);
    QFETCH(QByteArrayList, after);
    QFETCH(QString, verdict);

    LauncherFolder folder;
    QVERIFY(folder.holdLauncherAndProgram(QStringLiteral(TROVENIX_LAUNCHER_PATH), "sleep 1\n"));
    PtyReceiver receiver;
    QVERIFY2(receiver.isValid(), qPrintable(receiver.errorText()));
    playStandIn(receiver, standIn);
    receiver.start();
    folder.writeSettings(SettingsText()
                             .section("Settings")
                             .set("StartApplication", 1)
                             .set("RS232Connect", 1)
                             .set("RS232Port", receiver.slavePath().toLocal8Bit())
                             .set("RS232BaudRate", 9600)
                             .set("CR", 1)
                             .set("LF", 1)
                             .set("SendBefore", 1)
                             .set("SendAfter", 1)
                             .set("Interval", 1)
                             .programs({{"Mapa", folder.path(u"mapa"_s).toLocal8Bit(), {}}})
                             .commands("SendBefore", before)
                             .commands("SendAfter", after));

    QProcess process;
    process.setStandardErrorFile(folder.path(u"stderr"_s));
    folder.start(process, u"Trovenix"_s);
    QVERIFY(process.waitForStarted());
    QVERIFY(endsWithStatus0(process, 90000));
    QFile stderrFile(folder.path(u"stderr"_s));
    QVERIFY(stderrFile.open(QIODevice::ReadOnly));
    const QString told = QString::fromUtf8(stderrFile.readAll());
    receiver.stop();

    QVERIFY2(receiver.commands().size() >= before.size() + after.size(), receiver.received().constData());
    const QStringList lines = told.split(u'\n').filter(u"odbiornik GPS"_s, Qt::CaseInsensitive);
    if (verdict.isEmpty()) {
        QVERIFY2(!told.contains(u"ucichł"_s) && !told.contains(u"nadal nadaje"_s), qPrintable(told));
    } else {
        // One line, with the verdict.
        QVERIFY2(lines.filter(verdict).size() == 1, qPrintable(told));
        QVERIFY2(!told.contains(verdict == u"ucichł"_s ? u"nadal nadaje"_s : u"ucichł"_s), qPrintable(told));
    }
}

#include "TestReceiverEndToEnd.moc"
