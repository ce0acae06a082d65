#include <QProcess>
#include <QTest>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "ports/PortDiagnosis.h"
#include "ports/SerialPortNames.h"

using namespace Qt::StringLiterals;

using Entries = QList<SerialPortEntry>;
using Records = QList<SerialPortRecord>;

class TestSerialPortList final : public QObject
{
    Q_OBJECT

private slots:
    void entries_data();
    void entries();
    void storedName_data();
    void storedName();
    void reasons_data();
    void reasons();
    void probeMissingDevice();
    void probeNamesTheHolder();
};

void TestSerialPortList::entries_data()
{
    QTest::addColumn<Records>("records");
    QTest::addColumn<Entries>("entries");

    const QString ublox = u"/dev/serial/by-id/usb-u-blox_AG_-_www.u-blox.com_u-blox_7_-_GPS_GNSS_Receiver-if00"_s;
    QTest::newRow("none") << Records() << Entries();
    QTest::newRow("USB receiver: the path and its stable name, the maker left out where the model names it")
        << Records({{u"/dev/ttyACM0"_s, u"u-blox AG - www.u-blox.com"_s, u"u-blox 7 - GPS/GNSS Receiver"_s, {ublox}}})
        << Entries({{u"/dev/serial/by-id/usb-u-blox_AG_-_www.u-blox.com_u-blox_7_-_GPS_GNSS_Receiver-if00"_s,
                     u"u-blox 7 - GPS/GNSS Receiver"_s},
                    {u"/dev/ttyACM0"_s, u"u-blox 7 - GPS/GNSS Receiver"_s}});
    QTest::newRow("two adapters of one kind, each by its serial number, sorted ignoring case")
        << Records({{u"/dev/ttyUSB1"_s, u"FTDI"_s, u"FT232R USB UART"_s, {u"/dev/serial/by-id/usb-FTDI_B-if00"_s}},
                    {u"/dev/ttyUSB0"_s, u"FTDI"_s, u"FT232R USB UART"_s, {u"/dev/serial/by-id/usb-FTDI_a-if00"_s}}})
        << Entries({{u"/dev/serial/by-id/usb-FTDI_a-if00"_s, u"FTDI – FT232R USB UART"_s},
                    {u"/dev/serial/by-id/usb-FTDI_B-if00"_s, u"FTDI – FT232R USB UART"_s},
                    {u"/dev/ttyUSB0"_s, u"FTDI – FT232R USB UART"_s},
                    {u"/dev/ttyUSB1"_s, u"FTDI – FT232R USB UART"_s}});
    QTest::newRow("a built-in port without a description")
        << Records({{u"/dev/ttyS0"_s, QString(), QString(), {}}}) << Entries({{u"/dev/ttyS0"_s, QString()}});
    QTest::newRow("a maker without a model") << Records({{u"/dev/ttyUSB0"_s, u"Prolific"_s, QString(), {}}})
                                             << Entries({{u"/dev/ttyUSB0"_s, u"Prolific"_s}});
    QTest::newRow("a receiver that gpsd serves, under each of its names")
        << Records({{u"/dev/ttyACM0"_s, u"u-blox AG"_s, u"u-blox 7 - GPS/GNSS Receiver"_s, {ublox}, true, false}})
        << Entries({{ublox, u"u-blox 7 - GPS/GNSS Receiver, obsługiwany przez gpsd"_s},
                    {u"/dev/ttyACM0"_s, u"u-blox 7 - GPS/GNSS Receiver, obsługiwany przez gpsd"_s}});
    QTest::newRow("a port that ModemManager holds, without a description")
        << Records({{u"/dev/ttyUSB2"_s, QString(), QString(), {}, false, true}})
        << Entries({{u"/dev/ttyUSB2"_s, u"zajęty przez ModemManager"_s}});
    QTest::newRow("Windows names: COM10 before COM2, one name each")
        << Records({{u"COM2"_s, {}, {}, {}}, {u"COM10"_s, {}, {}, {}}, {u"com2"_s, {}, {}, {}}})
        << Entries({{u"COM10"_s, QString()}, {u"COM2"_s, QString()}});
}

void TestSerialPortList::entries()
{
    QFETCH(Records, records);
    QFETCH(Entries, entries);
    QCOMPARE(serialPortEntries(records), entries);
}

void TestSerialPortList::storedName_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<qsizetype>("index");

    QTest::newRow("the path") << u"/dev/ttyUSB0"_s << qsizetype(1);
    QTest::newRow("a bare name of an earlier version") << u"ttyUSB0"_s << qsizetype(1);
    QTest::newRow("a stable name") << u"/dev/serial/by-id/usb-FTDI_a-if00"_s << qsizetype(0);
    QTest::newRow("case of a Windows name") << u"com3"_s << qsizetype(2);
    QTest::newRow("not listed") << u"/dev/ttyUSB7"_s << qsizetype(-1);
    QTest::newRow("a bare name is only a device in /dev") << u"usb-FTDI_a-if00"_s << qsizetype(-1);
    QTest::newRow("empty") << QString() << qsizetype(-1);
}

void TestSerialPortList::storedName()
{
    QFETCH(QString, stored);
    QFETCH(qsizetype, index);
    const Entries entries {
        {u"/dev/serial/by-id/usb-FTDI_a-if00"_s, QString()}, {u"/dev/ttyUSB0"_s, QString()}, {u"COM3"_s, QString()}};
    QCOMPARE(indexOfPort(entries, stored), index);
}

void TestSerialPortList::reasons_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("holder");
    QTest::addColumn<QString>("reason");

    using State = PortProbe::State;
    QTest::newRow("nothing seen") << int(State::Unknown) << QString() << QString() << QString();
    QTest::newRow("missing") << int(State::Missing) << QString() << QString()
                             << u"Nie ma takiego urządzenia: odbiornik jest odłączony albo port ma inną nazwę."_s;
    QTest::newRow("no permission, group known")
        << int(State::NoPermission) << u"dialout"_s << QString()
        << u"Brak uprawnień do urządzenia: użytkownik musi należeć do grupy „dialout” (po dodaniu do grupy trzeba "
           u"wylogować się i zalogować ponownie)."_s;
    QTest::newRow("no permission, group unknown")
        << int(State::NoPermission) << QString() << QString() << u"Brak uprawnień do odczytu i zapisu urządzenia."_s;
    QTest::newRow("busy, holder seen") << int(State::Busy) << QString() << u"gpsd"_s
                                       << u"Port jest zajęty przez program „gpsd”."_s;
    QTest::newRow("busy, holder unseen") << int(State::Busy) << QString() << QString()
                                         << u"Port jest zajęty przez inny program."_s;
}

void TestSerialPortList::reasons()
{
    QFETCH(int, state);
    QFETCH(QString, group);
    QFETCH(QString, holder);
    QFETCH(QString, reason);
    PortProbe probe;
    probe.state = PortProbe::State(state);
    probe.group = group;
    probe.holder = holder;
    QCOMPARE(portFailureReason(probe), reason);
}

void TestSerialPortList::probeMissingDevice()
{
    QCOMPARE(probeSerialPort(u"ttyTrovenixNone"_s).state, PortProbe::State::Missing);
    QCOMPARE(probeSerialPort(u"/dev/serial/by-id/usb-none-if00"_s).state, PortProbe::State::Missing);
}

void TestSerialPortList::probeNamesTheHolder()
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(master >= 0);
    QVERIFY(grantpt(master) == 0 && unlockpt(master) == 0);
    const QString device = QString::fromLocal8Bit(ptsname(master));

    // Nobody holds the line yet: nothing to tell.
    QCOMPARE(probeSerialPort(device).state, PortProbe::State::Unknown);

    QProcess holder;
    holder.setStandardInputFile(device);
    holder.start(u"sleep"_s, {u"30"_s});
    QVERIFY(holder.waitForStarted());
    PortProbe probe;
    QTRY_VERIFY((probe = probeSerialPort(device)).state == PortProbe::State::Busy);
    QCOMPARE(probe.holder, u"sleep"_s);
    holder.kill();
    holder.waitForFinished();
    ::close(master);
}

QTEST_GUILESS_MAIN(TestSerialPortList)
#include "TestSerialPortList.moc"
