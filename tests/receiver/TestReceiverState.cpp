#include <QTest>

#include "receiver/ReceiverState.h"

#include "RecordedReceiver.h"

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(ReceiverState::Fix)

namespace {

constexpr int Nothing = -1;

ReceiverPacket ubx(quint8 id, int payloadSize, QList<QPair<int, quint8>> values, quint8 messageClass = 0x01)
{
    ReceiverPacket packet;
    packet.kind = ReceiverPacket::Kind::Ubx;
    packet.ubxClass = messageClass;
    packet.ubxId = id;
    packet.payload = QByteArray(payloadSize, '\0');
    for (const auto& value : values) {
        packet.payload[value.first] = char(value.second);
    }
    return packet;
}

ReceiverPacket line(const QByteArray& text)
{
    return packetsOf(text + "\r\n").first();
}

} // namespace

class TestReceiverState final : public QObject
{
    Q_OBJECT

private slots:
    void recordings_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("packets");
        QTest::addColumn<ReceiverState::Fix>("fix");
        QTest::addColumn<int>("used");
        QTest::addColumn<int>("inView");
        QTest::addColumn<QString>("positionTime");

        using Fix = ReceiverState::Fix;
        // Its first second: RMC "V", GGA quality 0 with 3 satellites, GSA mode 1, GSV 3 in view.
        QTest::newRow("LEA-4H before its fix") << u"ublox-lea-4h.log"_s << 7 << Fix::None << 3 << 3 << QString();
        // Its last second: GGA quality 1, 9 satellites at 03:15:18; GSA 3D; GSV 13 in view.
        QTest::newRow("LEA-4H") << u"ublox-lea-4h.log"_s << Nothing << Fix::ThreeD << 9 << 13 << u"03:15:18"_s;
        // NAV-SOL: a time-only fix (the recorder's note: "Fix is Time only"), 18 satellites.
        QTest::newRow("NEO-M8T") << u"ublox-neo-m8t-s.log"_s << Nothing << Fix::TimeOnly << 18 << Nothing << QString();
        // GSA 2D with GGA's 4 satellites, 10 in view, RMC valid at 10:21:31.
        QTest::newRow("MediaTek 3329") << u"mtk-3329.log"_s << Nothing << Fix::TwoD << 4 << 10 << u"10:21:31"_s;
        QTest::newRow("Blumax GPS-009") << u"blumax-gps009.log"_s << Nothing << Fix::ThreeD << 5 << 12 << u"14:30:56"_s;
        // SiRF binary only: nothing of it is read.
        QTest::newRow("BU-303") << u"bu303-moving.log"_s << Nothing << Fix::Unknown << Nothing << Nothing << QString();
    }

    void recordings()
    {
        QFETCH(QString, file);
        QFETCH(int, packets);
        QFETCH(ReceiverState::Fix, fix);
        QFETCH(int, used);
        QFETCH(int, inView);
        QFETCH(QString, positionTime);

        ReceiverState state;
        const QList<ReceiverPacket> output = packetsOf(recordedOutput(file));
        const qsizetype count = packets == Nothing ? output.size() : packets;
        for (qsizetype i = 0; i < count; ++i) {
            state.take(output.at(i), i * 100);
        }
        QCOMPARE(state.fix(), fix);
        QCOMPARE(state.satellitesUsed().value_or(Nothing), used);
        QCOMPARE(state.satellitesInView().value_or(Nothing), inView);
        QCOMPARE(state.lastPositionTime() ? state.lastPositionTime()->toString(u"HH:mm:ss"_s) : QString(),
                 positionTime);
    }

    void fixOfSentences_data()
    {
        QTest::addColumn<QByteArrayList>("sentences");
        QTest::addColumn<ReceiverState::Fix>("fix");

        using Fix = ReceiverState::Fix;
        const QByteArray rmcValid = "$GPRMC,102127.000,A,5129.0623,N,00632.2911,E,0.33,30.68,210211,,,A*51"_ba;
        const QByteArray rmcWarning = "$GPRMC,030851.00,V,,,,,,,100806,,,N*7D"_ba;
        const QByteArray gsa3d = "$GPGSA,A,3,28,17,09,04,02,24,26,35,05,,,,2.20,1.13,1.89*03"_ba;
        const QByteArray gsaNone = "$GPGSA,A,1,28,04,02,,,,,,,,,,9.98,9.93,1.00*06"_ba;
        QTest::newRow("RMC valid: a position, dimension not told") << QByteArrayList {rmcValid} << Fix::Position;
        QTest::newRow("RMC warning") << QByteArrayList {rmcWarning} << Fix::None;
        QTest::newRow("GSA tells the dimension") << QByteArrayList {rmcValid, gsa3d} << Fix::ThreeD;
        QTest::newRow("a valid RMC keeps it") << QByteArrayList {gsa3d, rmcValid} << Fix::ThreeD;
        QTest::newRow("the fix lost") << QByteArrayList {gsa3d, rmcWarning} << Fix::None;
        QTest::newRow("GSA no fix") << QByteArrayList {rmcValid, gsaNone} << Fix::None;
        QTest::newRow("a checksum wrong tells nothing")
            << QByteArrayList {"$GPRMC,102127.000,A,5129.0623,N,00632.2911,E,0.33,30.68,210211,,,A*52"_ba}
            << Fix::Unknown;
    }

    void fixOfSentences()
    {
        QFETCH(QByteArrayList, sentences);
        QFETCH(ReceiverState::Fix, fix);
        ReceiverState state;
        for (const QByteArray& sentence : sentences) {
            state.take(line(sentence), 0);
        }
        QCOMPARE(state.fix(), fix);
    }

    void satellites_data()
    {
        QTest::addColumn<QByteArrayList>("sentences");
        QTest::addColumn<int>("used");
        QTest::addColumn<int>("inView");

        const QByteArray gga = "$GNGGA,092725.00,4717.11399,N,00833.91590,E,1,12,1.01,499.6,M,48.0,M,,*4E"_ba;
        const QByteArray gsa = "$GNGSA,A,3,23,29,07,08,09,18,26,28,,,,,1.94,1.18,1.54*13"_ba;
        const QByteArray gpsInView = "$GPGSV,4,1,13,28,25,097,26,17,62,063,35,09,56,285,29,04,33,148,43*78"_ba;
        const QByteArray glonassInView = "$GLGSV,2,1,07,65,28,045,30,66,61,330,41,67,30,276,39,74,29,067,36*6F"_ba;
        // With several systems a GSA lists one system's satellites; GGA counts them all.
        QTest::newRow("GGA before GSA") << QByteArrayList {gga, gsa} << 12 << Nothing;
        QTest::newRow("GGA after GSA") << QByteArrayList {gsa, gga, gsa} << 12 << Nothing;
        QTest::newRow("GSA alone") << QByteArrayList {gsa} << 8 << Nothing;
        QTest::newRow("in view of two systems") << QByteArrayList {gpsInView, glonassInView} << Nothing << 20;
        QTest::newRow("in view, the last count of each system")
            << QByteArrayList {gpsInView, glonassInView, "$GPGSV,1,1,03,28,28,095,33,04,30,150,46,02,07,178,32*4D"_ba}
            << Nothing << 10;
    }

    void satellites()
    {
        QFETCH(QByteArrayList, sentences);
        QFETCH(int, used);
        QFETCH(int, inView);
        ReceiverState state;
        for (const QByteArray& sentence : sentences) {
            state.take(line(sentence), 0);
        }
        QCOMPARE(state.satellitesUsed().value_or(Nothing), used);
        QCOMPARE(state.satellitesInView().value_or(Nothing), inView);
    }

    void fixOfUbx_data()
    {
        QTest::addColumn<ReceiverPacket>("packet");
        QTest::addColumn<ReceiverState::Fix>("fix");
        QTest::addColumn<int>("used");

        using Fix = ReceiverState::Fix;
        QTest::newRow("NAV-PVT 3D") << ubx(0x07, 92, {{20, 3}, {23, 11}}) << Fix::ThreeD << 11;
        QTest::newRow("NAV-PVT 2D") << ubx(0x07, 92, {{20, 2}, {23, 3}}) << Fix::TwoD << 3;
        QTest::newRow("NAV-PVT no fix") << ubx(0x07, 92, {{20, 0}, {23, 0}}) << Fix::None << 0;
        QTest::newRow("NAV-PVT time only") << ubx(0x07, 92, {{20, 5}, {23, 4}}) << Fix::TimeOnly << 4;
        QTest::newRow("NAV-SOL 3D, fix OK") << ubx(0x06, 52, {{10, 3}, {11, 0x0D}, {47, 8}}) << Fix::ThreeD << 8;
        QTest::newRow("NAV-SOL 3D, not OK") << ubx(0x06, 52, {{10, 3}, {11, 0x0C}, {47, 8}}) << Fix::None << 8;
        QTest::newRow("NAV-STATUS 2D, fix OK") << ubx(0x03, 16, {{4, 2}, {5, 0x01}}) << Fix::TwoD << Nothing;
        QTest::newRow("NAV-PVT too short") << ubx(0x07, 20, {}) << Fix::Unknown << Nothing;
        QTest::newRow("NAV-PVT, reserved fix type") << ubx(0x07, 92, {{20, 9}, {23, 4}}) << Fix::Unknown << 4;
    }

    void inViewOfUbx()
    {
        // NAV-SAT's numSvs; RXM-SVSI's observable satellites; either over the sentences' counts.
        ReceiverState state;
        state.take(line("$GPGSV,4,1,13,28,25,097,26,17,62,063,35,09,56,285,29,04,33,148,43*78"_ba), 0);
        QCOMPARE(state.satellitesInView(), 13);
        state.take(ubx(0x35, 8 + 12 * 21, {{5, 21}}), 0);
        QCOMPARE(state.satellitesInView(), 21);
        state.take(ubx(0x20, 8, {{6, 9}, {7, 0}}, 0x02), 0);
        QCOMPARE(state.satellitesInView(), 9);
        state.take(ubx(0x35, 5, {}), 0);
        QCOMPARE(state.satellitesInView(), 9);
    }

    void fixOfUbx()
    {
        QFETCH(ReceiverPacket, packet);
        QFETCH(ReceiverState::Fix, fix);
        QFETCH(int, used);
        ReceiverState state;
        state.take(packet, 0);
        QCOMPARE(state.fix(), fix);
        QCOMPARE(state.satellitesUsed().value_or(Nothing), used);
    }

    void messagesPerSecond()
    {
        ReceiverState state;
        const ReceiverPacket sentence = line("$PMTK010,001*2E"_ba);
        const ReceiverPacket ok = line("OK"_ba);
        // Five a second for three seconds; text lines are no messages.
        for (qint64 ms = 0; ms < 3000; ms += 200) {
            state.take(sentence, ms);
            state.take(ok, ms + 1);
        }
        QCOMPARE(state.messagesPerSecond(2999), 5);
        QCOMPARE(state.messagesPerSecond(3300), 3);
        QCOMPARE(state.messagesPerSecond(4000), 0);
        // Time that goes on far leaves nothing of the old slots.
        QCOMPARE(state.messagesPerSecond(2999 + 100000), 0);
    }

    void silenceAfterMark()
    {
        ReceiverState state;
        QVERIFY(!state.silentMs(0));
        const ReceiverPacket sentence = line("$PMTK010,001*2E"_ba);
        state.take(sentence, 1000);
        state.mark(2000);
        QCOMPARE(state.messagesSinceMark(), 0);
        QCOMPARE(state.silentMs(2000), 1000);

        state.take(sentence, 2500);
        state.take(line("OK"_ba), 2600);
        state.take(sentence, 2700);
        QCOMPARE(state.messagesSinceMark(), 2);
        QCOMPARE(state.lastArrivalMs(), 2700);
        QCOMPARE(state.silentMs(5700), 3000);

        // Bytes that make no packet yet end the silence too.
        state.bytesArrived(6000);
        QCOMPARE(state.silentMs(6500), 500);
        QCOMPARE(state.messagesSinceMark(), 2);

        state.mark(7000);
        QCOMPARE(state.messagesSinceMark(), 0);
        QCOMPARE(state.markMs(), 7000);
    }
};

QTEST_GUILESS_MAIN(TestReceiverState)
#include "TestReceiverState.moc"
