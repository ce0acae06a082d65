#include <QTest>

#include "configurator/ReceiverWatch.h"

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
    QTest::addColumn<bool>("switchingOff");
    // Milliseconds after the list went out, and what came then.
    QTest::addColumn<Arrivals>("arrivals");
    QTest::addColumn<int>("now");
    QTest::addColumn<QString>("proof");

    QTest::newRow("off, nothing since, too soon to tell")
        << true << Arrivals {} << 2999 << u"Sprawdzanie, czy odbiornik ucichł…"_s;
    QTest::newRow("off, nothing since") << true << Arrivals {} << 3000 << u"Odbiornik ucichł od razu."_s;
    QTest::newRow("off, quiet from 1.2 s on")
        << true << Arrivals {{600, Sentence}, {1200, Sentence}} << 4200 << u"Odbiornik ucichł po 2 s."_s;
    QTest::newRow("off, not yet quiet long enough") << true << Arrivals {{600, Sentence}, {1200, Sentence}} << 4199
                                                    << u"Odbiornik nadal nadaje: 2 zdań od wysłania poleceń."_s;
    QTest::newRow("off, still sending") << true << Arrivals {{1000, Sentence}, {2000, Sentence}, {2900, Sentence}}
                                        << 3000 << u"Odbiornik nadal nadaje: 3 zdań od wysłania poleceń."_s;
    QTest::newRow("off, binary messages still coming")
        << true << Arrivals {{1000, UbxFrame}, {2900, UbxFrame}} << 3000
        << u"Odbiornik nadal nadaje: 2 komunikatów od wysłania poleceń."_s;
    QTest::newRow("on, nothing yet") << false << Arrivals {} << 5000 << u"Czekanie, aż odbiornik zacznie nadawać…"_s;
    QTest::newRow("on, an answer is no sentence")
        << false << Arrivals {{100, "OK\r\n"}} << 200 << u"Czekanie, aż odbiornik zacznie nadawać…"_s;
    QTest::newRow("on, a sentence") << false << Arrivals {{100, Sentence}} << 200 << u"Odbiornik nadaje."_s;
}

void TestReceiverWatch::provesWhatAListDid()
{
    QFETCH(bool, switchingOff);
    QFETCH(Arrivals, arrivals);
    QFETCH(int, now);
    QFETCH(QString, proof);

    constexpr qint64 Sent = 10000;
    ReceiverWatch watch;
    watch.opened(0);
    QCOMPARE(watch.proof(Sent), QString());
    // What came before the list tells nothing of it.
    watch.take(Sentence, Sent - 100);
    watch.listSent(switchingOff, Sent);
    for (const auto& [at, bytes] : std::as_const(arrivals)) {
        watch.take(bytes, Sent + at);
    }
    QCOMPARE(watch.proof(Sent + now), proof);
}

void TestReceiverWatch::pairsEachAnswerWithItsCommand_data()
{
    QTest::addColumn<QByteArrayList>("sent");
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<QStringList>("answers");

    QTest::newRow("AT, in the order sent")
        << QByteArrayList {"AT+A", "AT+B"} << "OK\r\n+CME ERROR: 3\r\n"_ba
        << QStringList {u"OK (odpowiedź na „AT+A”)"_s, u"+CME ERROR: 3 (odpowiedź na „AT+B”)"_s};
    QTest::newRow("PMTK, by the command's number")
        << QByteArrayList {"$PMTK000*32", "$PMTK161,0*28"} << "$PMTK001,161,3*36\r\n$PMTK001,0,3*30\r\n"_ba
        << QStringList {u"PMTK161: wykonane (odpowiedź na „$PMTK161,0*28”)"_s,
                        u"PMTK000: wykonane (odpowiedź na „$PMTK000*32”)"_s};
    QTest::newRow("UBX, by class and id")
        << QByteArrayList {"!UBX CFG-MSG F0 00 01", "!UBX CFG-RST 00 00 08 00"}
        << "\xB5\x62\x05\x00\x02\x00\x06\x01\x0E\x33"_ba
        << QStringList {u"UBX CFG-MSG: odrzucone (odpowiedź na „!UBX CFG-MSG F0 00 01”)"_s};
    QTest::newRow("an answer to nothing sent")
        << QByteArrayList {"!UBX CFG-RST 00 00 08 00", "!WAIT 100"} << "\xB5\x62\x05\x01\x02\x00\x06\x01\x0F\x38"_ba
        << QStringList {u"UBX CFG-MSG: przyjęte"_s};
    QTest::newRow("each command answered once")
        << QByteArrayList {"AT+A"} << "OK\r\nOK\r\n"_ba << QStringList {u"OK (odpowiedź na „AT+A”)"_s, u"OK"_s};
}

void TestReceiverWatch::pairsEachAnswerWithItsCommand()
{
    QFETCH(QByteArrayList, sent);
    QFETCH(QByteArray, received);
    QFETCH(QStringList, answers);

    ReceiverWatch watch;
    watch.opened(0);
    for (const QByteArray& command : std::as_const(sent)) {
        watch.commandSent(command);
    }
    QStringList told;
    for (const ReceiverWatch::Entry& entry : watch.take(received, 100)) {
        if (entry.kind == ReceiverWatch::Entry::Kind::Answer) {
            told.append(entry.text);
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
