#include <mutex>

#include <QFile>
#include <QProcess>
#include <QTest>

#include "support/LauncherFolder.h"
#include "support/PtyReceiver.h"

using namespace Qt::StringLiterals;

// The real launcher in a folder of its own, with a settings file, a pseudo-terminal receiver and a
// stand-in navigation program that leaves a mark when it ends.
class TestReceiverEndToEnd final : public QObject
{
    Q_OBJECT

private slots:
    void switchesTheReceiverOnAndOffAroundTheProgram();
};

void TestReceiverEndToEnd::switchesTheReceiverOnAndOffAroundTheProgram()
{
    LauncherFolder folder;
    QVERIFY(folder.dir.isValid());
    QVERIFY(folder.copyExecutable(QStringLiteral(TROVENIX_LAUNCHER_PATH), u"Trovenix"_s));
    const QString program = folder.path(u"mapa"_s);
    const QString ended = folder.path(u"ended"_s);
    QVERIFY(folder.writeScript(u"mapa"_s, "sleep 1\ntouch \"$1\"\n"));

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
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    folder.start(process, u"Trovenix"_s);
    QVERIFY(process.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(process.state() == QProcess::NotRunning, 90000);
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    // The last command may still be on its way through the line when the launcher has ended.
    QVERIFY(receiver.waitForCommands(4, 5000));
    receiver.stop();

    QCOMPARE(receiver.received(), QByteArray("$PON,1\r\n$PON,2\r\n$POFF,1\r\n$POFF,2\r\n"));
    QCOMPARE(programEndedAtCommand, QList<bool>({false, false, true, true}));
    QVERIFY(folder.settings().contains("[Window "));
}

QTEST_GUILESS_MAIN(TestReceiverEndToEnd)
#include "TestReceiverEndToEnd.moc"
