#include <algorithm>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTest>

#include "receiver/ReceiverPacket.h"
#include "receiver/ReceiverStream.h"

#include "GpsdPacketLexer.h"

using namespace Qt::StringLiterals;

// The receiver stream against gpsd's own packet lexer on gpsd's recorded receivers: every sentence
// that gpsd takes for NMEA (its checksum right or absent) the stream finds too, and no other.
class TestStreamAgainstGpsd final : public QObject
{
    Q_OBJECT

private slots:
    void findsTheSentencesGpsdFinds_data();
    void findsTheSentencesGpsdFinds();
};

namespace {

// The recording without the recorder's header lines.
QByteArray recorded(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QByteArray bytes = file.readAll();
    qsizetype start = 0;
    while (start < bytes.size() && bytes.at(start) == '#') {
        const qsizetype end = bytes.indexOf('\n', start);
        start = end < 0 ? bytes.size() : end + 1;
    }
    return bytes.mid(start);
}

QByteArray withoutLineEnd(QByteArray sentence)
{
    while (sentence.endsWith('\n') || sentence.endsWith('\r')) {
        sentence.chop(1);
    }
    return sentence;
}

QByteArrayList gpsdSentences(const QByteArray& bytes)
{
    GpsdPacketLexer lexer;
    if (!lexer.isValid()) {
        return {"gpsd's lexer is not as expected"};
    }
    QByteArrayList sentences;
    lexer.feed(bytes.constData(), std::size_t(bytes.size()), [&](int type, const char* packet, std::size_t size) {
        const QByteArray sentence = withoutLineEnd(QByteArray(packet, qsizetype(size)));
        // Ashtech's binary messages begin as a sentence does ("$PASHR,MCA,") and go on in binary;
        // gpsd's lexer takes them by their beginning. They are no text.
        const bool text = std::all_of(sentence.begin(), sentence.end(), [](char c) { return c >= ' ' && c <= '~'; });
        if (type == GpsdPacketLexer::NmeaPacket && text) {
            sentences.append(sentence);
        }
    });
    return sentences;
}

QByteArrayList streamSentences(const QByteArray& bytes)
{
    ReceiverStream stream;
    QList<ReceiverPacket> packets;
    // In the pieces a serial port hands over.
    for (qsizetype at = 0; at < bytes.size(); at += 1000) {
        packets += stream.feed(bytes.mid(at, 1000));
    }
    packets += stream.flush();
    QByteArrayList sentences;
    for (const ReceiverPacket& packet : std::as_const(packets)) {
        // A "*" followed by anything but two hexadecimal digits is a checksum cut short: gpsd takes
        // the sentence for damaged, and so does the check, which counts it with the wrong ones.
        const bool whole = packet.checksum == ReceiverPacket::Checksum::Good
            || (packet.checksum == ReceiverPacket::Checksum::Missing && !packet.bytes.contains('*'));
        if (packet.kind == ReceiverPacket::Kind::NmeaSentence && whole) {
            sentences.append(packet.bytes);
        }
    }
    return sentences;
}

} // namespace

void TestStreamAgainstGpsd::findsTheSentencesGpsdFinds_data()
{
    QTest::addColumn<QString>("path");
    // Where the two differ, the bytes were read: sentences of talkers that gpsd's lexer does not
    // know, and one that gpsd reports although the recording holds only its end.
    QTest::addColumn<QByteArrayList>("onlyTheStream");
    QTest::addColumn<QByteArrayList>("onlyGpsd");
    const QHash<QString, QPair<QByteArrayList, QByteArrayList>> differences = {
        // A gyro's heading and rate of turn (talker HE), beside a Furuno receiver.
        {u"saab-r4.log"_s, {{"$HEHDT,", "$HEROT,"}, {}}},
        // The RGM-3800's own answer to a query of its log, its checksum right.
        {u"rgm3800.log"_s, {{"$LOG108,"}, {}}},
        // "5,34,060,48,07,00,023,,13,56,090,49*71": the sentence lost its first 29 bytes; gpsd's
        // lexer reports it whole, as the same sentence came a second before.
        {u"isync.log"_s, {{}, {"$GPGSV,4,1,15,02,11,115,36,05,34,060,48,07,00,023,,13,56,090,49*71"}}},
    };
    const QDir logs(QStringLiteral(TROVENIX_GPSD_LOGS));
    const QStringList names = logs.entryList({u"*.log"_s}, QDir::Files, QDir::Name);
    QVERIFY(names.size() > 100);
    for (const QString& name : names) {
        const auto known = differences.value(name);
        QTest::newRow(qPrintable(name)) << logs.filePath(name) << known.first << known.second;
    }
}

void TestStreamAgainstGpsd::findsTheSentencesGpsdFinds()
{
    QFETCH(QString, path);
    QFETCH(QByteArrayList, onlyTheStream);
    QFETCH(QByteArrayList, onlyGpsd);
    const QByteArray bytes = recorded(path);
    const QByteArrayList expected = gpsdSentences(bytes);
    const QByteArrayList found = streamSentences(bytes);

    // In order, each found by both or explained.
    qsizetype e = 0;
    qsizetype f = 0;
    while (e < expected.size() || f < found.size()) {
        if (e < expected.size() && f < found.size() && expected.at(e) == found.at(f)) {
            ++e;
            ++f;
        } else if (f < found.size()
                   && std::any_of(onlyTheStream.begin(), onlyTheStream.end(), [&](const QByteArray& address) {
                          return found.at(f).startsWith(address);
                      })) {
            ++f;
        } else if (e < expected.size() && onlyGpsd.contains(expected.at(e))) {
            ++e;
        } else {
            QFAIL(qPrintable(u"after %1 sentences in common, the stream found\n%2\ngpsd found\n%3"_s.arg(
                QString::number(f),
                QString::fromLatin1(found.value(f, "(nothing more)")),
                QString::fromLatin1(expected.value(e, "(nothing more)")))));
        }
    }
}

QTEST_GUILESS_MAIN(TestStreamAgainstGpsd)
#include "TestStreamAgainstGpsd.moc"
