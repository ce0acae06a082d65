#include <QProcess>
#include <QTest>

#include "settings/SettingsFile.h"
#include "support/LauncherFolder.h"
#include "support/PtyReceiver.h"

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
};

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
    QVERIFY(folder.dir.isValid());
    QVERIFY(folder.copyExecutable(QStringLiteral(TROVENIX_LAUNCHER_PATH), u"Trovenix"_s));
    QVERIFY(folder.writeScript(u"mapa"_s, "sleep 0.2\n"));

    PtyReceiver receiver;
    QVERIFY2(receiver.isValid(), qPrintable(receiver.errorText()));
    receiver.setTerminator("\r\n");
    receiver.setDefaultAnswer(answer);
    receiver.closeAfterCommands(pulledOutAt);
    receiver.start();

    QVERIFY(
        folder.writeFile(u"Trovenix.ini"_s, receiverRunSettings(receiver.slavePath(), 9600, folder.path(u"mapa"_s))));

    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    folder.start(process, u"Trovenix"_s);
    QVERIFY(process.waitForStarted());
    // No answer here is followed by the 5 s pause: a launcher that waits on the receiver runs past this.
    QTRY_VERIFY_WITH_TIMEOUT(process.state() == QProcess::NotRunning, 30000);
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    receiver.stop();

    QCOMPARE(receiver.received(), onTheWire);
    const QByteArray bytes = folder.readFile(u"Trovenix.ini"_s);
    const qsizetype header = bytes.indexOf("\r\n[Window ");
    QVERIFY2(header >= 0, "no window geometry was written");
    const QByteArray section = bytes.mid(header + 3, bytes.indexOf(']', header) - header - 3);
    const SettingsFile settings(folder.path(u"Trovenix.ini"_s));
    for (const char* key : {"Left", "Top", "Width", "Height"}) {
        QVERIFY2(settings.readInteger(section, key, -1) >= 0, key);
    }
}

QTEST_GUILESS_MAIN(TestReceiverFaults)
#include "TestReceiverFaults.moc"
