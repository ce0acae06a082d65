#include <QTest>

#include "configurator/ReceiverWatch.h"
#include "receiver/CommandForm.h"

using namespace Qt::StringLiterals;
using Configurator::ReceiverWatch;

// What the receiver check makes of the receiver's bytes against a clock the test sets: the proof of a
// list that switched the receiver off or on, the answers paired with their commands, the silence.
class TestReceiverWatch final : public QObject
{
    Q_OBJECT

private slots:
    void provesWhatAListDid_data();
    void provesWhatAListDid();
    void pairsEachAnswerWithItsCommand_data();
    void pairsEachAnswerWithItsCommand();
    void tellsHowLongNothingCame();
};

namespace {

const QByteArray Sentence = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
// A real NEO-M8T's ACK-ACK of CFG-TMODE2, from its recording.
const QByteArray UbxFrame = QByteArray::fromHex("b56205010200063d4b74");

using Arrivals = QList<QPair<int, QByteArray>>;

} // namespace

void TestReceiverWatch::provesWhatAListDid_data()
{
    QTest::addColumn<CommandList>("list");
    // Milliseconds after the list went out, and what came then.
    QTest::addColumn<Arrivals>("arrivals");
    QTest::addColumn<int>("now");
    QTest::addColumn<QString>("proof");

    QTest::newRow("off, nothing since, too soon to tell")
        << CommandList::After << Arrivals {} << 2999 << u"Sprawdzanie, czy odbiornik ucichł…"_s;
    QTest::newRow("off, nothing since") << CommandList::After << Arrivals {} << 3000 << u"Odbiornik ucichł od razu."_s;
    QTest::newRow("off, quiet from 1.2 s on")
        << CommandList::After << Arrivals {{600, Sentence}, {1200, Sentence}} << 4200 << u"Odbiornik ucichł po 2 s."_s;
    QTest::newRow("off, not yet quiet long enough")
        << CommandList::After << Arrivals {{600, Sentence}, {1200, Sentence}} << 4199
        << u"Odbiornik nadal nadaje: 2 zdań od wysłania poleceń."_s;
    QTest::newRow("off, still sending") << CommandList::After
                                        << Arrivals {{1000, Sentence}, {2000, Sentence}, {2900, Sentence}} << 3000
                                        << u"Odbiornik nadal nadaje: 3 zdań od wysłania poleceń."_s;
    QTest::newRow("off, binary messages still coming")
        << CommandList::After << Arrivals {{1000, UbxFrame}, {2900, UbxFrame}} << 3000
        << u"Odbiornik nadal nadaje: 2 komunikatów od wysłania poleceń."_s;
    QTest::newRow("on, nothing yet") << CommandList::Before << Arrivals {} << 5000
                                     << u"Czekanie, aż odbiornik zacznie nadawać…"_s;
    QTest::newRow("on, an answer is no sentence")
        << CommandList::Before << Arrivals {{100, "OK\r\n"}} << 200 << u"Czekanie, aż odbiornik zacznie nadawać…"_s;
    QTest::newRow("on, a sentence") << CommandList::Before << Arrivals {{100, Sentence}} << 200
                                    << u"Odbiornik nadaje."_s;
}

void TestReceiverWatch::provesWhatAListDid()
{
    QFETCH(CommandList, list);
    QFETCH(Arrivals, arrivals);
    QFETCH(int, now);
    QFETCH(QString, proof);

    constexpr qint64 Sent = 10000;
    ReceiverWatch watch;
    watch.opened(0);
    QCOMPARE(watch.proof(Sent), QString());
    // What came before the list tells nothing of it.
    watch.take(Sentence, Sent - 100);
    watch.listSent(list, Sent);
    for (const auto& [at, bytes] : std::as_const(arrivals)) {
        watch.take(bytes, Sent + at);
    }
    QCOMPARE(watch.proof(Sent + now), proof);
}

void TestReceiverWatch::pairsEachAnswerWithItsCommand_data()
{
    // What went out ("> command") and what came ("< bytes"), in order.
    QTest::addColumn<QByteArrayList>("events");
    QTest::addColumn<QStringList>("answers");

    QTest::newRow("AT, each after its command")
        << QByteArrayList {"> AT+A", "< OK\r\n", "> AT+B", "< +CME ERROR: 3\r\n"}
        << QStringList {u"OK (odpowiedź na „AT+A”)"_s, u"+CME ERROR: 3 (odpowiedź na „AT+B”)"_s};
    QTest::newRow("PMTK, by the command's number")
        << QByteArrayList {"> $PMTK000*32", "< $PMTK001,161,3*36\r\n", "> $PMTK161,0*28", "< $PMTK001,161,3*36\r\n"}
        << QStringList {u"PMTK161: wykonane"_s, u"PMTK161: wykonane (odpowiedź na „$PMTK161,0*28”)"_s};
    QTest::newRow("UBX, by class and id")
        << QByteArrayList {"> !UBX CFG-MSG F0 00 01", "< \xB5\x62\x05\x00\x02\x00\x06\x01\x0E\x33"_ba}
        << QStringList {u"UBX CFG-MSG: odrzucone (odpowiedź na „!UBX CFG-MSG F0 00 01”)"_s};
    QTest::newRow("an answer to nothing sent")
        << QByteArrayList {"> !UBX CFG-RST 00 00 08 00", "> !WAIT 100", "< \xB5\x62\x05\x01\x02\x00\x06\x01\x0F\x38"_ba}
        << QStringList {u"UBX CFG-MSG: przyjęte"_s};
    QTest::newRow("each command answered once")
        << QByteArrayList {"> AT+A", "< OK\r\nOK\r\n"} << QStringList {u"OK (odpowiedź na „AT+A”)"_s, u"OK"_s};
    // A late acknowledgement of the command before is credited to no later one.
    QTest::newRow("a late answer to an earlier command")
        << QByteArrayList {"> !UBX CFG-RST 00 00 08 00",
                           "> !UBX CFG-RST 00 00 09 00",
                           "< \xB5\x62\x05\x01\x02\x00\x06\x04\x12\x3B"_ba,
                           "< \xB5\x62\x05\x01\x02\x00\x06\x04\x12\x3B"_ba}
        << QStringList {u"UBX CFG-RST: przyjęte (odpowiedź na „!UBX CFG-RST 00 00 09 00”)"_s,
                        u"UBX CFG-RST: przyjęte"_s};
}

void TestReceiverWatch::pairsEachAnswerWithItsCommand()
{
    QFETCH(QByteArrayList, events);
    QFETCH(QStringList, answers);

    ReceiverWatch watch;
    watch.opened(0);
    QStringList told;
    for (const QByteArray& event : std::as_const(events)) {
        const QByteArray content = event.mid(2);
        if (event.startsWith('>')) {
            // The bytes the exchange writes for it, a line with CR LF.
            const ReceiverCommand form = parseCommand(content);
            watch.commandSent(content, form.kind == ReceiverCommand::Kind::Text ? content + "\r\n" : form.bytes);
            continue;
        }
        for (const ReceiverWatch::Entry& entry : watch.take(content, 100)) {
            if (entry.kind == ReceiverWatch::Entry::Kind::Answer) {
                told.append(entry.text);
            }
        }
    }
    QCOMPARE(told, answers);
}

void TestReceiverWatch::tellsHowLongNothingCame()
{
    ReceiverWatch watch;
    watch.opened(1000);
    QCOMPARE(watch.rate(2999), u"Zdania i komunikaty na sekundę: 0"_s);
    QCOMPARE(watch.rate(5500), u"Brak danych od 4 s"_s);
    watch.take(Sentence + Sentence, 6000);
    QCOMPARE(watch.rate(6500), u"Zdania i komunikaty na sekundę: 2"_s);
    QCOMPARE(watch.fix(6500), u"jest (bez rodzaju)"_s);
    QCOMPARE(watch.satellites(6500), u"używane: 8, widoczne: ?"_s);
    // Once silent, what it last told is no longer shown as if it held.
    QCOMPARE(watch.rate(8000), u"Brak danych od 2 s"_s);
    QCOMPARE(watch.fix(8000), u"nie wiadomo (brak danych)"_s);
    QCOMPARE(watch.satellites(8000), u"nie wiadomo (brak danych)"_s);
}

QTEST_GUILESS_MAIN(TestReceiverWatch)
#include "TestReceiverWatch.moc"
