#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTest>

#include "receiver/CommandCatalogue.h"
#include "receiver/CommandForm.h"
#include "receiver/SentenceChecksum.h"

using namespace Qt::StringLiterals;

// The catalogue of receiver commands as both programs carry it, and the loader's care with data
// that is not a catalogue.
class TestCommandCatalogue final : public QObject
{
    Q_OBJECT

private slots:
    void everyEntryIsSound();
    void everyChecksumIsRight();
    void eachFamilyCanBeSwitchedBothWays();
    void offersARecognisedReceiverItsOwn_data();
    void offersARecognisedReceiverItsOwn();
    void leavesOutWhatTheFirmwareDoesNotTake_data();
    void leavesOutWhatTheFirmwareDoesNotTake();
    void leavesOutWhatIsNoEntry();
    void readsNothingFromWhatIsNoCatalogue_data();
    void readsNothingFromWhatIsNoCatalogue();
};

namespace {

QByteArray entry(const char* list, const char* command)
{
    return QByteArrayLiteral(R"({"family": "f", "title": "t", "list": ")") + list + R"(", "command": ")" + command
        + R"(", "description": "d", "source": "s"})";
}

QByteArray catalogue(const QByteArrayList& entries)
{
    return R"({"commands": [)" + entries.join(',') + "]}";
}

} // namespace

void TestCommandCatalogue::everyEntryIsSound()
{
    QFile file(u":/receiver/receiver-commands.json"_s);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const qsizetype written = QJsonDocument::fromJson(file.readAll())[u"commands"_s].toArray().size();

    const QList<CatalogueEntry> entries = builtInCatalogue();
    QVERIFY(!entries.isEmpty());
    // Nothing the file holds was left out as unsound.
    QCOMPARE(entries.size(), written);
    QSet<QString> titles;
    for (const CatalogueEntry& e : entries) {
        const QString name = e.family + u": "_s + e.title;
        QVERIFY2(!titles.contains(name), qPrintable(name));
        titles.insert(name);
        QVERIFY2(!e.description.isEmpty() && !e.source.isEmpty(), qPrintable(name));
        QVERIFY2(parseCommand(e.command).kind != ReceiverCommand::Kind::Invalid, qPrintable(name));
    }
}

void TestCommandCatalogue::everyChecksumIsRight()
{
    int sentences = 0;
    int frames = 0;
    for (const CatalogueEntry& e : builtInCatalogue()) {
        if (e.command.startsWith('$')) {
            QCOMPARE(checkSentence(e.command).state, SentenceChecksum::State::Good);
            ++sentences;
        }
        if (e.command.toUpper().startsWith("!UBX ")) {
            const QByteArray frame = parseCommand(e.command).bytes;
            QCOMPARE(frame.first(2), QByteArray("\xB5\x62"));
            const int length = static_cast<quint8>(frame.at(4)) | static_cast<quint8>(frame.at(5)) << 8;
            QCOMPARE(frame.size(), length + 8);
            quint8 a = 0;
            quint8 b = 0;
            for (const char c : frame.sliced(2, frame.size() - 4)) {
                a += static_cast<quint8>(c);
                b += a;
            }
            QCOMPARE(static_cast<quint8>(frame.at(frame.size() - 2)), a);
            QCOMPARE(static_cast<quint8>(frame.back()), b);
            ++frames;
        }
    }
    QVERIFY(sentences > 0);
    QVERIFY(frames > 0);
}

void TestCommandCatalogue::eachFamilyCanBeSwitchedBothWays()
{
    QSet<QString> on;
    QSet<QString> off;
    for (const CatalogueEntry& e : builtInCatalogue()) {
        (switchesOff(e.list) ? off : on).insert(e.family);
    }
    QCOMPARE(on + off, (QSet<QString> {u"u-blox"_s, u"MediaTek"_s, u"SiRF"_s, u"Modem Quectel"_s, u"Modem SIMCom"_s}));
    // A SiRF receiver in hibernation wakes by its ON_OFF pin only: no command switches it on.
    QCOMPARE(off - on, (QSet<QString> {u"SiRF"_s}));
}

void TestCommandCatalogue::offersARecognisedReceiverItsOwn_data()
{
    QTest::addColumn<ReceiverFamily>("family");
    QTest::addColumn<QSet<QString>>("makers");

    QTest::newRow("u-blox") << ReceiverFamily::Ublox << QSet<QString> {u"u-blox"_s};
    QTest::newRow("MediaTek") << ReceiverFamily::MediaTek << QSet<QString> {u"MediaTek"_s};
    QTest::newRow("SiRF") << ReceiverFamily::Sirf << QSet<QString> {u"SiRF"_s};
    // A modem's answers do not name its maker.
    QTest::newRow("modem") << ReceiverFamily::Modem << QSet<QString> {u"Modem Quectel"_s, u"Modem SIMCom"_s};
    QTest::newRow("not recognised") << ReceiverFamily::Unknown << QSet<QString> {};
}

void TestCommandCatalogue::offersARecognisedReceiverItsOwn()
{
    QFETCH(ReceiverFamily, family);
    QFETCH(QSet<QString>, makers);

    const QList<CatalogueEntry> catalogue = builtInCatalogue();
    QList<CatalogueEntry> expected;
    for (const CatalogueEntry& e : catalogue) {
        if (makers.contains(e.family)) {
            expected.append(e);
        }
    }
    const QList<CatalogueEntry> offered = entriesFor(catalogue, family);
    QCOMPARE(offered.size(), expected.size());
    for (qsizetype i = 0; i < offered.size(); ++i) {
        QCOMPARE(offered.at(i).command, expected.at(i).command);
    }
}

void TestCommandCatalogue::leavesOutWhatTheFirmwareDoesNotTake_data()
{
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<bool>("standbyOffered");

    // MediaTek's release strings (GlobalTop PMTK command packet Rev.A08, 705): MT3318's "Mcore_x.x",
    // MT3329's "AXN_x.x"; the second as the Fastrax IT520U answered.
    QTest::newRow("MT3318") << u"Mcore_x.x"_s << false;
    QTest::newRow("MT3329") << u"AXN_1.30"_s << true;
    QTest::newRow("firmware not known") << QString() << true;
}

void TestCommandCatalogue::leavesOutWhatTheFirmwareDoesNotTake()
{
    QFETCH(QString, firmware);
    QFETCH(bool, standbyOffered);

    std::optional<ReceiverIdentity> identity;
    if (!firmware.isEmpty()) {
        identity = ReceiverIdentity {ReceiverFamily::MediaTek, u"m"_s, firmware, {}, {}};
    }
    const CatalogueOffer offer = offerFor(builtInCatalogue(), ReceiverFamily::MediaTek, identity);
    QByteArrayList offered;
    for (const CatalogueEntry& e : offer.entries) {
        offered.append(e.command);
    }
    QCOMPARE(offered.contains("$PMTK161,0*28"), standbyOffered);
    QVERIFY(offered.contains("$PMTK000*32"));
    QCOMPARE(offer.leftOut.size(), standbyOffered ? 0 : 1);
    if (!standbyOffered) {
        QCOMPARE(offer.leftOut.constFirst().entry.command, QByteArray("$PMTK161,0*28"));
        const QString reason = offer.leftOut.constFirst().reason;
        QVERIFY2(reason.contains(u"MT3318"_s) && reason.contains(firmware), qPrintable(reason));
    }
}

void TestCommandCatalogue::leavesOutWhatIsNoEntry()
{
    const QByteArray json = catalogue({
        entry("SendBefore", "AT+QGPS=1"),
        R"({"family": "f", "title": "t", "list": "SendAfter", "command": "AT+QGPSEND", "source": "s"})",
        R"({"family": "f", "title": "t", "list": "SendAfter", "command": "AT+QGPSEND", "description": 1,)"
        R"( "source": "s"})",
        R"({"family": "f", "title": " ", "list": "SendAfter", "command": "AT+QGPSEND", "description": "d",)"
        R"( "source": "s"})",
        entry("Application", "AT+QGPSEND"),
        entry("SendAfter", "!HEX 0"),
        entry("SendAfter", "AT+QGPSEND\\r\\nAT"),
        entry("SendAfter", "$PMTK000*32 \\u0105"),
        R"("AT+QGPSEND")",
        entry("SendAfter", "!WAIT 100"),
        // A limit that names no firmware cannot be checked.
        R"({"family": "f", "title": "t", "list": "SendAfter", "command": "AT+X", "description": "d",)"
        R"( "source": "s", "worksOn": {"text": "w", "source": "s"}})",
    });
    const QList<CatalogueEntry> entries = loadCatalogue(json);
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries.at(0).command, QByteArray("AT+QGPS=1"));
    QCOMPARE(entries.at(0).list, CommandList::Before);
    QCOMPARE(entries.at(0).family, u"f"_s);
    QCOMPARE(entries.at(0).title, u"t"_s);
    QCOMPARE(entries.at(0).description, u"d"_s);
    QCOMPARE(entries.at(0).source, u"s"_s);
    QCOMPARE(entries.at(1).command, QByteArray("!WAIT 100"));
    QCOMPARE(entries.at(1).list, CommandList::After);
}

void TestCommandCatalogue::readsNothingFromWhatIsNoCatalogue_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("no JSON") << QByteArray("Command[0]=AT+QGPS=1");
    QTest::newRow("cut short") << catalogue({entry("SendBefore", "AT+QGPS=1")}).chopped(3);
    QTest::newRow("an array") << "[" + entry("SendBefore", "AT+QGPS=1") + "]";
    QTest::newRow("commands not an array") << "{\"commands\": " + entry("SendBefore", "AT+QGPS=1") + "}";
}

void TestCommandCatalogue::readsNothingFromWhatIsNoCatalogue()
{
    QFETCH(QByteArray, json);
    QVERIFY(loadCatalogue(json).isEmpty());
}

QTEST_GUILESS_MAIN(TestCommandCatalogue)
#include "TestCommandCatalogue.moc"
