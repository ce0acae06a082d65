#include <QRandomGenerator>
#include <QTest>

#include "receiver/ReceiverPacket.h"
#include "receiver/ReceiverStream.h"

#include "RecordedReceiver.h"

using namespace Qt::StringLiterals;

namespace {

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

QString describe(const ReceiverPacket& packet)
{
    const QString everything = hexText(packet.bytes, packet.bytes.size());
    switch (packet.kind) {
    case ReceiverPacket::Kind::Text:
        return u"text "_s + QString::fromLatin1(packet.bytes);
    case ReceiverPacket::Kind::NmeaSentence: {
        const QString check = packet.checksum == ReceiverPacket::Checksum::Good ? u"good"_s
            : packet.checksum == ReceiverPacket::Checksum::Wrong                ? u"wrong"_s
                                                                                : u"missing"_s;
        return u"sentence %1 %2"_s.arg(check, QString::fromLatin1(packet.bytes));
    }
    case ReceiverPacket::Kind::Ubx:
        return u"ubx "_s + everything;
    case ReceiverPacket::Kind::SirfBinary:
        return u"sirf "_s + everything;
    case ReceiverPacket::Kind::Garbage:
        return u"garbage "_s + everything;
    }
    return {};
}

QStringList described(const QList<ReceiverPacket>& packets)
{
    QStringList lines;
    for (const ReceiverPacket& packet : packets) {
        lines << describe(packet);
    }
    return lines;
}

// A real NEO-M8T's ACK-ACK of CFG-TMODE2 (class 06, id 3D), from its recording.
const QByteArray AckFrame = hex("B5 62 05 01 02 00 06 3D 4B 74");
// A real BU-303's SiRF binary message 9, from its recording.
const QByteArray SirfFrame = hex("A0 A2 00 09 09 00 00 00 00 00 BA 00 44 01 07 B0 B3");

QList<ReceiverPacket> inChunks(const QByteArray& bytes, quint32 seed)
{
    QRandomGenerator random(seed);
    ReceiverStream stream;
    QList<ReceiverPacket> packets;
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype size = random.bounded(1, 80);
        packets += stream.feed(bytes.mid(at, size));
        at += size;
    }
    return packets + stream.flush();
}

} // namespace

class TestReceiverStream final : public QObject
{
    Q_OBJECT

private slots:
    void packets_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("line") << "OK\r\n"_ba << QStringList {u"text OK"_s};
        QTest::newRow("line ended by LF only") << "OK\n"_ba << QStringList {u"text OK"_s};
        QTest::newRow("empty line") << "\r\n"_ba << QStringList {u"text "_s};
        QTest::newRow("line not ended") << "OK"_ba << QStringList {u"text OK"_s};
        QTest::newRow("sentence") << "$PMTK001,604,1*30\r\n"_ba << QStringList {u"sentence good $PMTK001,604,1*30"_s};
        QTest::newRow("sentence, checksum wrong")
            << "$PMTK001,604,1*31\r\n"_ba << QStringList {u"sentence wrong $PMTK001,604,1*31"_s};
        QTest::newRow("sentence, checksum missing")
            << "$PMTK001,604,1\r\n"_ba << QStringList {u"sentence missing $PMTK001,604,1"_s};
        QTest::newRow("UBX frame") << AckFrame << QStringList {u"ubx B5 62 05 01 02 00 06 3D 4B 74"_s};
        QTest::newRow("UBX frame between lines")
            << "$GPTXT,01,01,02,u-blox ag - www.u-blox.com*50\r\n"_ba + AckFrame + "OK\r\n"_ba
            << QStringList {u"sentence good $GPTXT,01,01,02,u-blox ag - www.u-blox.com*50"_s,
                            u"ubx B5 62 05 01 02 00 06 3D 4B 74"_s,
                            u"text OK"_s};
        QTest::newRow("UBX frame of no payload")
            << hex("B5 62 0A 04 00 00 0E 34") << QStringList {u"ubx B5 62 0A 04 00 00 0E 34"_s};
        QTest::newRow("UBX checksum wrong: all garbage, the line after it too")
            << hex("B5 62 05 01 02 00 06 3D 4B 75") + "OK\r\nOK\r\n"_ba
            << QStringList {u"garbage B5 62 05 01 02 00 06 3D 4B 75 4F 4B 0D 0A"_s, u"text OK"_s};
        QTest::newRow("a frame inside a false one") << hex("B5 62 06 04 04 00")
                + AckFrame << QStringList {u"garbage B5 62 06 04 04 00"_s, u"ubx B5 62 05 01 02 00 06 3D 4B 74"_s};
        QTest::newRow("B5 alone") << hex("B5") + "$PMTK001,604,1*30\r\n"_ba
                                  << QStringList {u"garbage B5"_s, u"sentence good $PMTK001,604,1*30"_s};
        QTest::newRow("UBX frame never ended")
            << hex("B5 62 01 07 5C 00") + "OK\r\n"_ba << QStringList {u"garbage B5 62 01 07 5C 00 4F 4B 0D 0A"_s};
        QTest::newRow("SiRF binary frame")
            << SirfFrame << QStringList {u"sirf A0 A2 00 09 09 00 00 00 00 00 BA 00 44 01 07 B0 B3"_s};
        QTest::newRow("SiRF binary frame, end wrong")
            << hex("A0 A2 00 09 09 00 00 00 00 00 BA 00 44 01 07 B0 B4")
            << QStringList {u"garbage A0 A2 00 09 09 00 00 00 00 00 BA 00 44 01 07 B0 B4"_s};
        QTest::newRow("SiRF binary frame, checksum wrong")
            << hex("A0 A2 00 09 09 00 00 00 00 00 BA 00 44 01 08 B0 B3")
            << QStringList {u"garbage A0 A2 00 09 09 00 00 00 00 00 BA 00 44 01 08 B0 B3"_s};
        QTest::newRow("SiRF length over 1023")
            << hex("A0 A2 04 00") + "$PMTK001,604,1*30\r\n"_ba
            << QStringList {u"garbage A0 A2 04 00"_s, u"sentence good $PMTK001,604,1*30"_s};
        QTest::newRow("binary bytes break a sentence") << "$GP"_ba + hex("FF")
                + "GA\r\nOK\r\n"_ba << QStringList {u"garbage 24 47 50 FF 47 41 0D 0A"_s, u"text OK"_s};
        QTest::newRow("a sentence after binary bytes")
            << hex("00 01") + "xx$PMTK001,604,1*30\r\n"_ba
            << QStringList {u"garbage 00 01 78 78"_s, u"sentence good $PMTK001,604,1*30"_s};
        const QByteArray gll = "$GPGLL,4916.45,N,12311.12,W,225444,A*31"_ba;
        QTest::newRow("a sentence cut short by the next") << "$GPGGA,030130"_ba + gll
                + "\r\n"_ba << QStringList {u"text $GPGGA,030130"_s, u"sentence good "_s + QString::fromLatin1(gll)};
        QTest::newRow("a stray character before a sentence")
            << " x"_ba + gll + "\r\n"_ba << QStringList {u"text  x"_s, u"sentence good "_s + QString::fromLatin1(gll)};
        QTest::newRow("a lone $ among binary bytes")
            << hex("01") + "$\r\nOK\r\n"_ba << QStringList {u"garbage 01 24 0D 0A"_s, u"text OK"_s};
        QTest::newRow("a $ among binary bytes, then binary again")
            << hex("01") + "$GP"_ba + hex("02") + "\r\n"_ba << QStringList {u"garbage 01 24 47 50 02 0D 0A"_s};
        QTest::newRow("a $ before no address") << "$SkyTraq,Venus6\r\n"_ba << QStringList {u"text $SkyTraq,Venus6"_s};
        QTest::newRow("long line in pieces") << QByteArray(600, 'A')
                + "\r\n"_ba << QStringList {u"text "_s + QString(512, u'A'), u"text "_s + QString(88, u'A')};
        QTest::newRow("a long sentence is text") << "$"_ba + QByteArray(600, 'A')
                + "\r\n"_ba << QStringList {u"text $"_s + QString(511, u'A'), u"text "_s + QString(89, u'A')};
        const QString ff512 = ::hexText(QByteArray(512, '\xFF'), 512);
        QTest::newRow("garbage in pieces") << QByteArray(1200, '\xFF')
                                           << QStringList {u"garbage "_s + ff512,
                                                           u"garbage "_s + ff512,
                                                           u"garbage "_s + ::hexText(QByteArray(176, '\xFF'), 176)};
    }

    void packets()
    {
        QFETCH(QByteArray, input);
        QFETCH(QStringList, expected);
        QCOMPARE(described(packetsOf(input)), expected);
        // Byte by byte, the same.
        ReceiverStream stream;
        QList<ReceiverPacket> packets;
        for (const char byte : input) {
            packets += stream.feed(QByteArray(1, byte));
        }
        QCOMPARE(described(packets + stream.flush()), expected);
    }

    void recordings_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("sentences");
        QTest::addColumn<int>("ubxFrames");
        QTest::addColumn<int>("sirfFrames");
        QTest::addColumn<int>("textLines");

        // Counted in the recordings apart from this code; the empty text line is the recorder's
        // last line ending.
        QTest::newRow("LEA-4H") << u"ublox-lea-4h.log"_s << 108 << 0 << 0 << 0;
        QTest::newRow("NEO-M8T") << u"ublox-neo-m8t-s.log"_s << 0 << 153 << 0 << 1;
        QTest::newRow("MediaTek 3329") << u"mtk-3329.log"_s << 28 << 0 << 0 << 0;
        QTest::newRow("Blumax GPS-009") << u"blumax-gps009.log"_s << 67 << 0 << 0 << 1;
        QTest::newRow("BU-303") << u"bu303-moving.log"_s << 0 << 0 << 65 << 1;
    }

    void recordings()
    {
        QFETCH(QString, file);
        QFETCH(int, sentences);
        QFETCH(int, ubxFrames);
        QFETCH(int, sirfFrames);
        QFETCH(int, textLines);

        const QByteArray output = recordedOutput(file);
        QVERIFY(!output.isEmpty());
        QMap<ReceiverPacket::Kind, int> counts;
        for (const ReceiverPacket& packet : packetsOf(output)) {
            ++counts[packet.kind];
            if (packet.kind == ReceiverPacket::Kind::NmeaSentence) {
                QCOMPARE(packet.checksum, ReceiverPacket::Checksum::Good);
            }
        }
        QCOMPARE(counts.value(ReceiverPacket::Kind::NmeaSentence), sentences);
        QCOMPARE(counts.value(ReceiverPacket::Kind::Ubx), ubxFrames);
        QCOMPARE(counts.value(ReceiverPacket::Kind::SirfBinary), sirfFrames);
        QCOMPARE(counts.value(ReceiverPacket::Kind::Text), textLines);
        QCOMPARE(counts.value(ReceiverPacket::Kind::Garbage), 0);
    }

    void sameWhateverThePieces_data()
    {
        QTest::addColumn<QString>("file");
        for (const QString& file : recordedFiles()) {
            QTest::newRow(qPrintable(file)) << file;
        }
    }

    void sameWhateverThePieces()
    {
        QFETCH(QString, file);
        const QByteArray output = recordedOutput(file);
        const QList<ReceiverPacket> whole = packetsOf(output);
        for (quint32 seed = 1; seed <= 8; ++seed) {
            QVERIFY2(inChunks(output, seed) == whole, qPrintable(u"pieces from seed %1"_s.arg(seed)));
        }
    }

    void boundedUnderFlood_data()
    {
        QTest::addColumn<QByteArray>("pattern");
        QTest::addColumn<bool>("random");

        QTest::newRow("random bytes") << QByteArray() << true;
        QTest::newRow("text, no line end") << "A"_ba << false;
        QTest::newRow("UBX headers claiming the longest payload") << hex("B5 62 FF FF") << false;
        QTest::newRow("UBX sync bytes") << hex("B5 62") << false;
        QTest::newRow("SiRF headers claiming the longest payload") << hex("A0 A2 03 FF") << false;
    }

    void boundedUnderFlood()
    {
        QFETCH(QByteArray, pattern);
        QFETCH(bool, random);

        constexpr qsizetype Bound
            = ReceiverStream::LongestUbxFrame + ReceiverStream::LongestLine + ReceiverStream::GarbageChunk;
        QRandomGenerator generator(7);
        ReceiverStream stream;
        QByteArray chunk(4000, '\0');
        for (int i = 0; i < 1000; ++i) {
            for (qsizetype at = 0; at < chunk.size(); ++at) {
                chunk[at]
                    = random ? char(generator.bounded(256)) : pattern.at((i * chunk.size() + at) % pattern.size());
            }
            for (const ReceiverPacket& packet : stream.feed(chunk)) {
                QVERIFY(packet.bytes.size() <= qMax(ReceiverStream::LongestLine, ReceiverStream::GarbageChunk)
                        || packet.kind == ReceiverPacket::Kind::Ubx);
            }
            QVERIFY2(stream.heldBytes() < Bound, qPrintable(QString::number(stream.heldBytes())));
        }
        // After the flood, a receiver is heard again as if nothing had been.
        stream.flush();
        const QByteArray output = recordedOutput(u"mtk-3329.log"_s);
        QCOMPARE(stream.feed(output) + stream.flush(), packetsOf(output));
    }

    void logText_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("expected");

        QTest::newRow("sentence") << "$PMTK001,604,1*30\r\n"_ba << u"$PMTK001,604,1*30"_s;
        QTest::newRow("ACK-ACK of a message not named")
            << AckFrame << u"UBX ACK-ACK (06 3D): B5 62 05 01 02 00 06 3D 4B 74"_s;
        // The acknowledgement of u-blox's controlled GNSS stop.
        QTest::newRow("ACK-ACK of CFG-RST")
            << hex("B5 62 05 01 02 00 06 04 12 3B") << u"UBX ACK-ACK (CFG-RST): B5 62 05 01 02 00 06 04 12 3B"_s;
        QTest::newRow("SiRF") << SirfFrame << u"SiRF MID 9: A0 A2 00 09 09 00 00 00 00 00 BA 00 44 01 07 B0 B3"_s;
        QTest::newRow("garbage") << hex("00 FF") << u"00 FF"_s;
        const QByteArray recorded = recordedOutput(u"ublox-neo-m8t-s.log"_s);
        QTest::newRow("NAV-SOL") << recorded.left(60) << u"UBX NAV-SOL: "_s + ::hexText(recorded.left(60), 60);
        const QByteArray svInfo = recorded.mid(recorded.indexOf(hex("B5 62 01 30")), 8 + 308);
        QTest::newRow("a long frame not named, cut")
            << svInfo << u"UBX 01 30: "_s + ::hexText(svInfo.left(64), 64) + u" …"_s;
    }

    void logText()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, expected);
        const QList<ReceiverPacket> packets = packetsOf(input);
        QCOMPARE(packets.size(), 1);
        QCOMPARE(::logText(packets.first()), expected);
    }

    void hexText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("expected");

        QTest::newRow("nothing") << QByteArray() << 64 << QString();
        QTest::newRow("all") << hex("B5 62 0a") << 64 << u"B5 62 0A"_s;
        QTest::newRow("cut") << hex("B5 62 05 01") << 2 << u"B5 62 …"_s;
        QTest::newRow("exactly the limit") << hex("B5 62") << 2 << u"B5 62"_s;
    }

    void hexText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, limit);
        QFETCH(QString, expected);
        QCOMPARE(::hexText(bytes, limit), expected);
    }
};

QTEST_GUILESS_MAIN(TestReceiverStream)
#include "TestReceiverStream.moc"
