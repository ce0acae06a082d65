#include <mutex>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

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
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString launcher = folder.filePath(u"Trovenix"_s);
    QVERIFY(QFile::copy(QStringLiteral(TROVENIX_LAUNCHER_PATH), launcher));

    const QString program = folder.filePath(u"mapa"_s);
    const QString ended = folder.filePath(u"ended"_s);
    {
        QFile script(program);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nsleep 1\ntouch \"$1\"\n");
    }
    QVERIFY(QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner));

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

    {
        QFile settings(folder.filePath(u"Trovenix.ini"_s));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("[Settings]\r\nRS232Connect=1\r\nRS232Port=" + receiver.slavePath().toLocal8Bit()
                       + "\r\nRS232BaudRate=4800\r\nCR=1\r\nLF=1\r\nSendBefore=1\r\nSendAfter=1\r\n"
                         "StartApplication=1\r\nInterval=1\r\n"
                         "[SendBefore]\r\nCount=2\r\nCommand[0]=$PON,1\r\nCommand[1]=$PON,2\r\n"
                         "[SendAfter]\r\nCount=2\r\nCommand[0]=$POFF,1\r\nCommand[1]=$POFF,2\r\n"
                         "[Application]\r\nCount=1\r\nName[0]=Mapa\r\nPath[0]="
                       + program.toLocal8Bit() + "\r\nParameters[0]=" + ended.toLocal8Bit() + "\r\n");
    }

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder.path());
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(launcher, {});
    QVERIFY(process.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(process.state() == QProcess::NotRunning, 90000);
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    receiver.stop();

    QCOMPARE(receiver.received(), QByteArray("$PON,1\r\n$PON,2\r\n$POFF,1\r\n$POFF,2\r\n"));
    QCOMPARE(programEndedAtCommand, QList<bool>({false, false, true, true}));
    QFile settings(folder.filePath(u"Trovenix.ini"_s));
    QVERIFY(settings.open(QIODevice::ReadOnly));
    QVERIFY(settings.readAll().contains("[Window "));
}

QTEST_GUILESS_MAIN(TestReceiverEndToEnd)
#include "TestReceiverEndToEnd.moc"
