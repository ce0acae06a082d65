#include <atomic>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <thread>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "ports/SerialReceiverPort.h"
#include "support/LineSettings.h"
#include "support/PtyReceiver.h"

class TestSerialReceiverPort final : public QObject
{
    Q_OBJECT

private slots:
    void opensByNameAsStored_data();
    void opensByNameAsStored();
    void lineSettings_data();
    void lineSettings();
    void openFails_data();
    void openFails();
    void secondOpenerFails();
    void readTakesOldestAndLeavesTheRestQueued();
    void writeCompletesWhileInputIsFull();
    void writeToAStalledReceiverKeepsInputBounded();
    void portGoneThrows_data();
    void portGoneThrows();
    void inputTakenBeforeItsNoticeIsNoLoss_data();
    void inputTakenBeforeItsNoticeIsNoLoss();
};

void TestSerialReceiverPort::opensByNameAsStored_data()
{
    QTest::addColumn<bool>("fullPath");
    QTest::newRow("device path") << true;
    QTest::newRow("name under /dev") << false;
}

void TestSerialReceiverPort::opensByNameAsStored()
{
    QFETCH(bool, fullPath);
    PtyReceiver receiver;
    QVERIFY2(receiver.isValid(), qPrintable(receiver.errorText()));
    receiver.setTerminator(QByteArrayLiteral("\r"));
    receiver.setDefaultAnswer(PtyReceiver::ok());
    const QString name = fullPath ? receiver.slavePath() : receiver.slavePath().mid(int(qstrlen("/dev/")));

    SerialReceiverPort port;
    QVERIFY(port.open(name, 9600));
    QVERIFY(port.isOpen());
    port.write(QByteArrayLiteral("$PON\r"));
    QVERIFY(receiver.answerNext());
    QCOMPARE(receiver.received(), QByteArrayLiteral("$PON\r"));
    QCOMPARE(port.read(255), QByteArrayLiteral("OK\r\n"));
    QCOMPARE(port.read(255), QByteArray());

    port.close();
    QVERIFY(!port.isOpen());
    port.close();
    QVERIFY(port.open(name, 9600));
}

void TestSerialReceiverPort::lineSettings_data()
{
    QTest::addColumn<int>("baudRate");
    QTest::newRow("4800") << 4800;
    QTest::newRow("free rate 31250") << 31250;
}

void TestSerialReceiverPort::lineSettings()
{
    QFETCH(int, baudRate);
    PtyReceiver receiver;
    QVERIFY2(receiver.isValid(), qPrintable(receiver.errorText()));
    SerialReceiverPort port;
    QVERIFY(port.open(receiver.slavePath(), baudRate));

    const LineSettings line = readLineSettings(receiver.slavePath());
    QVERIFY2(line.valid, qPrintable(line.error));
    QCOMPARE(line.outputSpeed, baudRate);
    QCOMPARE(line.inputSpeed, baudRate);
    QCOMPARE(line.dataBits, 8);
    QVERIFY(!line.parity);
    QVERIFY(!line.twoStopBits);
    QVERIFY(!line.hardwareFlow);
    QVERIFY(!line.softwareFlow);
    QVERIFY(line.raw);
}

void TestSerialReceiverPort::openFails_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << QString();
    QTest::newRow("no such device") << QStringLiteral("/dev/ttyTrovenixMissing");
    QTest::newRow("not a serial device") << QStringLiteral("/dev/null");
    QTest::newRow("plain file") << QStringLiteral("PLAIN_FILE");
}

void TestSerialReceiverPort::openFails()
{
    QFETCH(QString, name);
    QTemporaryDir folder;
    if (name == QLatin1String("PLAIN_FILE")) {
        name = folder.filePath(QStringLiteral("ttyS99"));
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    SerialReceiverPort port;
    QVERIFY(!port.open(name, 9600));
    QVERIFY(!port.isOpen());
    QVERIFY_THROWS_EXCEPTION(PortError, port.write(QByteArrayLiteral("X")));
}

void TestSerialReceiverPort::secondOpenerFails()
{
    PtyReceiver receiver;
    QVERIFY2(receiver.isValid(), qPrintable(receiver.errorText()));
    SerialReceiverPort first;
    SerialReceiverPort second;
    QVERIFY(first.open(receiver.slavePath(), 9600));
    QVERIFY(!second.open(receiver.slavePath(), 9600));
    QVERIFY(first.isOpen());

    first.close();
    QVERIFY(second.open(receiver.slavePath(), 9600));
}

void TestSerialReceiverPort::readTakesOldestAndLeavesTheRestQueued()
{
    PtyReceiver receiver;
    QVERIFY2(receiver.isValid(), qPrintable(receiver.errorText()));
    const QByteArray stream = PtyReceiver::nmea(1500);
    receiver.setTerminator(QByteArrayLiteral("\r"));
    receiver.setDefaultAnswer(PtyReceiver::text(stream));
    SerialReceiverPort port;
    QVERIFY(port.open(receiver.slavePath(), 9600));
    port.write(QByteArrayLiteral("LOG\r"));
    QVERIFY(receiver.answerNext());

    const QByteArray first = port.read(255);
    QCOMPARE(first, stream.left(255));
    QByteArray all = first;
    for (int reads = 0; reads < 20 && all.size() < stream.size(); ++reads) {
        const QByteArray chunk = port.read(255);
        QVERIFY(chunk.size() <= 255);
        all += chunk;
    }
    QCOMPARE(all, stream);
}

void TestSerialReceiverPort::writeCompletesWhileInputIsFull()
{
    // A receiver that streams position sentences fills the input queue while nobody reads.
    PtyReceiver receiver;
    QVERIFY2(receiver.isValid(), qPrintable(receiver.errorText()));
    receiver.setTerminator(QByteArrayLiteral("\r"));
    receiver.setScript({PtyReceiver::text(PtyReceiver::nmea(3000))});
    SerialReceiverPort port;
    QVERIFY(port.open(receiver.slavePath(), 9600));
    port.write(QByteArrayLiteral("LOG\r"));
    QVERIFY(receiver.answerNext());
    // Taking in without taking out fills the port's own buffer, as the event loop does between the
    // two lists.
    QCOMPARE(port.read(0), QByteArray());

    port.write(QByteArrayLiteral("$POFF\r"));
    QVERIFY(receiver.answerNext());
    QCOMPARE(receiver.commands(), QList<QByteArray>({"LOG", "$POFF"}));
    QByteArray all;
    for (int reads = 0; reads < 20 && all.size() < 3000; ++reads) {
        all += port.read(255);
    }
    QCOMPARE(all, PtyReceiver::nmea(3000));
}

void TestSerialReceiverPort::writeToAStalledReceiverKeepsInputBounded()
{
    // The receiver stops taking in what is sent and talks on: the write waits, and what comes in
    // meanwhile is kept like a driver's queue, up to 16 KiB, the newest dropped beyond it.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(master >= 0);
    QVERIFY(grantpt(master) == 0 && unlockpt(master) == 0);
    QVERIFY(fcntl(master, F_SETFL, O_NONBLOCK) == 0);
    SerialReceiverPort port;
    QVERIFY(port.open(QString::fromLocal8Bit(ptsname(master)), 115200));

    std::atomic<bool> stalled {true};
    std::atomic<qint64> sent {0};
    std::thread receiver([&] {
        const QByteArray sentence
            = QByteArrayLiteral("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n");
        QByteArray chunk;
        while (chunk.size() < 4096) {
            chunk += sentence;
        }
        QElapsedTimer clock;
        clock.start();
        char sink[4096];
        while (stalled || clock.elapsed() < 3000) {
            if (clock.elapsed() > 1500) {
                stalled = false;
                while (::read(master, sink, sizeof sink) > 0) { }
            }
            const ssize_t written = ::write(master, chunk.constData(), size_t(chunk.size()));
            if (written > 0) {
                sent += written;
            } else {
                std::this_thread::yield();
            }
            if (!stalled && clock.elapsed() > 1600) {
                break;
            }
        }
    });
    // More than the line takes in at once, so the write waits for the receiver.
    port.write(QByteArray(32 * 1024, 'x'));
    receiver.join();

    QByteArray input;
    for (QByteArray chunk = port.read(255); !chunk.isEmpty(); chunk = port.read(255)) {
        input += chunk;
    }
    QVERIFY2(sent > 4 * 1024 * 1024, qPrintable(QString::number(sent)));
    // Beyond what is held, only what the system itself still queues (at most 64 KiB) may come.
    QVERIFY2(input.size() <= 16 * 1024 + 4096 + 64 * 1024, qPrintable(QString::number(input.size())));
    QVERIFY(input.startsWith("$GPGGA,123519"));
    port.close();
    ::close(master);
}

void TestSerialReceiverPort::portGoneThrows_data()
{
    QTest::addColumn<bool>("writeFirst");
    QTest::newRow("write") << true;
    QTest::newRow("read") << false;
}

void TestSerialReceiverPort::portGoneThrows()
{
    QFETCH(bool, writeFirst);
    PtyReceiver receiver;
    QVERIFY2(receiver.isValid(), qPrintable(receiver.errorText()));
    receiver.setTerminator(QByteArrayLiteral("\r"));
    receiver.closeAfterCommands(1);
    SerialReceiverPort port;
    QVERIFY(port.open(receiver.slavePath(), 9600));
    port.write(QByteArrayLiteral("$PON\r"));
    QVERIFY(receiver.answerNext());
    QVERIFY(receiver.isClosed());

    try {
        if (writeFirst) {
            port.write(QByteArrayLiteral("$PON\r"));
        } else {
            port.read(255);
        }
        QFAIL("no PortError");
    } catch (const PortError& error) {
        QVERIFY(!error.text().isEmpty());
    }
    QVERIFY(port.isOpen());
    port.close();
    QVERIFY(!port.isOpen());
}

void TestSerialReceiverPort::inputTakenBeforeItsNoticeIsNoLoss_data()
{
    QTest::addColumn<bool>("byWrite");
    QTest::newRow("read") << false;
    QTest::newRow("write") << true;
}

void TestSerialReceiverPort::inputTakenBeforeItsNoticeIsNoLoss()
{
    // The event loop learns that input waits, and before the port's notice of it comes round a
    // call posted earlier takes the input in; the notice then finds nothing to read. That is no
    // lost line: the check once closed a live port that way in the middle of a list.
    QFETCH(bool, byWrite);
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(master >= 0);
    QVERIFY(grantpt(master) == 0 && unlockpt(master) == 0);
    QVERIFY(fcntl(master, F_SETFL, O_NONBLOCK) == 0);
    SerialReceiverPort port;
    QVERIFY(port.open(QString::fromLocal8Bit(ptsname(master)), 9600));
    const QByteArray sentence = QByteArrayLiteral("$GPGLL,4916.45,N,12311.12,W,225444,A*31\r\n");

    QByteArray input;
    for (int round = 0; round < 20; ++round) {
        QCOMPARE(::write(master, sentence.constData(), size_t(sentence.size())), ssize_t(sentence.size()));
        pollfd waiting {master, POLLIN, 0};
        ::poll(&waiting, 1, 0);
        QObject context;
        QMetaObject::invokeMethod(
            &context,
            [&] {
                if (byWrite) {
                    port.write(QByteArrayLiteral("$PSRF100,1,9600,8,1,0*0C\r\n"));
                }
                input += port.read(4096);
            },
            Qt::QueuedConnection);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY2(!port.lineLost(), qPrintable(QString::number(round)));
        char sink[256];
        while (::read(master, sink, sizeof sink) > 0) { }
    }
    input += port.read(4096);
    QCOMPARE(input, sentence.repeated(20));
    QVERIFY(port.isOpen());
    ::close(master);
}

QTEST_GUILESS_MAIN(TestSerialReceiverPort)
#include "TestSerialReceiverPort.moc"
