#include <QTest>

#include "receiver/CommandForm.h"
#include "receiver/UbxMessages.h"

using namespace Qt::StringLiterals;
using Kind = ReceiverCommand::Kind;

// The forms of a stored command: what goes out for each, and what the user is told of one that
// cannot be read.
class TestCommandForm final : public QObject
{
    Q_OBJECT

private slots:
    void readsEachForm_data();
    void readsEachForm();
    void tellsWhatIsWrong_data();
    void tellsWhatIsWrong();
    void boundsTheUbxPayloadOfATypedCommand();
    void refusesWhatTheFileCannotGiveWhole();
    void namesTheListAndTheNumber();
    void knowsMessageNamesBothWays();
};

namespace {

QByteArray hex(const char* digits)
{
    return QByteArray::fromHex(digits);
}

} // namespace

void TestCommandForm::readsEachForm_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("waitMs");

    QTest::newRow("sentence") << QByteArray("$PMTK161,0*28") << Kind::Text << QByteArray("$PMTK161,0*28") << 0;
    QTest::newRow("AT command") << QByteArray("AT+QGPS=1") << Kind::Text << QByteArray("AT+QGPS=1") << 0;
    QTest::newRow("empty") << QByteArray() << Kind::Text << QByteArray() << 0;
    // The keyword needs a space after it; without one the command is text, as it always was.
    QTest::newRow("keyword alone") << QByteArray("!HEX") << Kind::Text << QByteArray("!HEX") << 0;
    QTest::newRow("keyword without space") << QByteArray("!HEXFF") << Kind::Text << QByteArray("!HEXFF") << 0;
    QTest::newRow("keyword, tab") << QByteArray("!UBX\t06 04") << Kind::Text << QByteArray("!UBX\t06 04") << 0;
    QTest::newRow("space before keyword") << QByteArray(" !HEX FF") << Kind::Text << QByteArray(" !HEX FF") << 0;
    QTest::newRow("other keyword") << QByteArray("!RESET 01") << Kind::Text << QByteArray("!RESET 01") << 0;

    QTest::newRow("hex") << QByteArray("!HEX B5 62 00 0a") << Kind::Bytes << hex("B562000A") << 0;
    QTest::newRow("hex, one word, lower case") << QByteArray("!hex b562000a") << Kind::Bytes << hex("B562000A") << 0;
    QTest::newRow("hex, blanks anywhere between bytes")
        << QByteArray("!Hex   B5\t6200  0A  ") << Kind::Bytes << hex("B562000A") << 0;

    const QByteArray gnssStop = hex("B56206040400000008001674");
    QTest::newRow("ubx") << QByteArray("!UBX 06 04 00 00 08 00") << Kind::Bytes << gnssStop << 0;
    QTest::newRow("ubx, pairs run together") << QByteArray("!ubx 0604 000008 00") << Kind::Bytes << gnssStop << 0;
    QTest::newRow("ubx by name") << QByteArray("!UBX CFG-RST 00 00 08 00") << Kind::Bytes << gnssStop << 0;
    QTest::newRow("ubx by name, any case, prefixed")
        << QByteArray("!Ubx ubx-cfg-rst 00000800") << Kind::Bytes << gnssStop << 0;
    QTest::newRow("ubx, no payload") << QByteArray("!UBX 0A 04") << Kind::Bytes << hex("B5620A0400000E34") << 0;
    QTest::newRow("ubx, power request") << QByteArray("!UBX RXM-PMREQ 00 00 00 00 02 00 00 00") << Kind::Bytes
                                        << hex("B5620241080000000000020000004D3B") << 0;

    QTest::newRow("wait") << QByteArray("!WAIT 500") << Kind::Wait << QByteArray() << 500;
    QTest::newRow("wait, any case, blanks") << QByteArray("!wait   250\t ") << Kind::Wait << QByteArray() << 250;
    QTest::newRow("wait, none") << QByteArray("!WAIT 0") << Kind::Wait << QByteArray() << 0;
    QTest::newRow("wait, longest") << QByteArray("!WAIT 0060000") << Kind::Wait << QByteArray() << 60000;
}

void TestCommandForm::readsEachForm()
{
    QFETCH(QByteArray, stored);
    QFETCH(Kind, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(int, waitMs);

    const ReceiverCommand command = parseCommand(stored);
    QCOMPARE(command.kind, kind);
    QCOMPARE(command.bytes.toHex(' '), bytes.toHex(' '));
    QCOMPARE(command.waitMs, waitMs);
    QCOMPARE(command.problem, QString());
}

void TestCommandForm::tellsWhatIsWrong_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("problem");

    QTest::newRow("odd digits") << QByteArray("!HEX B5 6") << u"nieparzysta liczba cyfr szesnastkowych w „6”"_s;
    QTest::newRow("odd word") << QByteArray("!HEX B56 2") << u"nieparzysta liczba cyfr szesnastkowych w „B56”"_s;
    QTest::newRow("no hex digit") << QByteArray("!HEX B5 G2") << u"„G” nie jest cyfrą szesnastkową"_s;
    QTest::newRow("0x before a byte") << QByteArray("!HEX 0xB5") << u"„x” nie jest cyfrą szesnastkową"_s;
    QTest::newRow("letter in UTF-8") << QByteArray("!HEX B5 ą1") << u"„ą” nie jest cyfrą szesnastkową"_s;
    QTest::newRow("control byte") << QByteArray("!HEX 0\x01") << u"bajt 0x01 nie jest cyfrą szesnastkową"_s;
    QTest::newRow("windows-1250 byte") << QByteArray("!HEX \xB9") << u"bajt 0xB9 nie jest cyfrą szesnastkową"_s;
    QTest::newRow("no bytes") << QByteArray("!HEX ") << u"po „!HEX” brak bajtów"_s;
    QTest::newRow("only blanks") << QByteArray("!hex  \t ") << u"po „!HEX” brak bajtów"_s;

    QTest::newRow("no message") << QByteArray("!UBX ") << u"po „!UBX” brak klasy i identyfikatora komunikatu"_s;
    QTest::newRow("class only") << QByteArray("!UBX 06") << u"po klasie komunikatu brak jego identyfikatora"_s;
    QTest::newRow("unknown name") << QByteArray("!UBX FOO-BAR 01") << u"nieznana nazwa komunikatu „FOO-BAR”"_s;
    QTest::newRow("long name, cut") << QByteArray("!UBX CFG-") + QByteArray(40, 'X')
                                    << u"nieznana nazwa komunikatu „CFG-XXXXXXXXXXXX…”"_s;
    QTest::newRow("payload after a name")
        << QByteArray("!UBX CFG-RST 00 0") << u"nieparzysta liczba cyfr szesnastkowych w „0”"_s;
    QTest::newRow("payload after class and id") << QByteArray("!UBX 06 04 0g") << u"„g” nie jest cyfrą szesnastkową"_s;

    const QString range = u"czas oczekiwania poza zakresem 0–60000 ms"_s;
    QTest::newRow("wait too long") << QByteArray("!WAIT 60001") << range;
    QTest::newRow("wait beyond any int") << QByteArray("!WAIT 99999999999999999999") << range;
    QTest::newRow("wait negative") << QByteArray("!WAIT -1") << u"„-1” nie jest liczbą milisekund"_s;
    QTest::newRow("wait fraction") << QByteArray("!WAIT 1.5") << u"„1.5” nie jest liczbą milisekund"_s;
    QTest::newRow("wait with unit") << QByteArray("!WAIT 500 ms") << u"„500 ms” nie jest liczbą milisekund"_s;
    QTest::newRow("no wait") << QByteArray("!WAIT ") << u"po „!WAIT” brak czasu oczekiwania"_s;
}

void TestCommandForm::tellsWhatIsWrong()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, problem);

    const ReceiverCommand command = parseCommand(stored);
    QCOMPARE(command.kind, Kind::Invalid);
    QCOMPARE(command.problem, problem);
    QVERIFY(command.bytes.isEmpty());
}

void TestCommandForm::boundsTheUbxPayloadOfATypedCommand()
{
    QByteArray longest = "!UBX 06 04";
    for (int i = 0; i < MaxUbxPayload; ++i) {
        longest += " 5A";
    }
    const ReceiverCommand frame = parseTypedCommand(longest);
    QCOMPARE(frame.kind, Kind::Bytes);
    QCOMPARE(frame.bytes.size(), MaxUbxPayload + 8);
    QCOMPARE(frame.bytes.mid(4, 2), hex("FFFF"));

    const ReceiverCommand tooLong = parseTypedCommand(longest + " 5A");
    QCOMPARE(tooLong.kind, Kind::Invalid);
    QCOMPARE(tooLong.problem, u"ładunek dłuższy niż 65535 bajtów"_s);
}

void TestCommandForm::refusesWhatTheFileCannotGiveWhole()
{
    // The longest command the settings file gives whole still reads; one byte more, in any form, is
    // refused rather than sent as a part of it.
    const QByteArray hex = "!HEX " + QByteArray(MaxCommandLength - 5, 'A');
    QCOMPARE(parseCommand(hex).kind, Kind::Bytes);
    QCOMPARE(parseCommand(hex).bytes.size(), (MaxCommandLength - 5) / 2);
    const QByteArray text = "$PMTK" + QByteArray(MaxCommandLength - 5, '1');
    QCOMPARE(parseCommand(text).kind, Kind::Text);

    const QString problem = u"polecenie jest dłuższe niż 2047 znaków, a tylko tyle odczytuje się z pliku ustawień"_s;
    for (const QByteArray& tooLong : {hex + "A", text + '1', "!UBX 06 04" + QByteArray(" 5A").repeated(1000)}) {
        const ReceiverCommand command = parseCommand(tooLong);
        QCOMPARE(command.kind, Kind::Invalid);
        QCOMPARE(command.problem, problem);
        QVERIFY(command.bytes.isEmpty());
    }
}

void TestCommandForm::namesTheListAndTheNumber()
{
    QCOMPARE(commandProblemText(CommandList::Before, 1, u"po „!HEX” brak bajtów"_s),
             u"Polecenie nr 1 z listy poleceń przed uruchomieniem aplikacji jest pomijane: po „!HEX” brak bajtów."_s);
    QCOMPARE(
        commandProblemText(CommandList::After, 12, u"„%1” nie jest cyfrą szesnastkową"_s),
        u"Polecenie nr 12 z listy poleceń po zamknięciu aplikacji jest pomijane: „%1” nie jest cyfrą szesnastkową."_s);
}

void TestCommandForm::knowsMessageNamesBothWays()
{
    for (const QByteArray name : {"ACK-ACK", "ACK-NAK", "CFG-RST", "RXM-PMREQ", "MON-VER"}) {
        const std::optional<UbxMessageId> message = ubxMessageId(name);
        QVERIFY2(message, name.constData());
        QCOMPARE(ubxMessageName(*message), name);
        QCOMPARE(ubxMessageId("UBX-" + name.toLower()), message);
    }
    QVERIFY(ubxMessageId("rxm-pmreq") == (UbxMessageId {0x02, 0x41}));
    QVERIFY(!ubxMessageId("CFG-RS"));
    QVERIFY(!ubxMessageId("UBX-"));
    QCOMPARE(ubxMessageName({0x0A, 0xFF}), QByteArray());
}

QTEST_GUILESS_MAIN(TestCommandForm)
#include "TestCommandForm.moc"
