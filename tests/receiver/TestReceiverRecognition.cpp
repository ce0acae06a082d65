#include <QTest>

#include "receiver/CommandForm.h"
#include "receiver/ReceiverIdentity.h"
#include "receiver/ReceiverRecognition.h"

#include "RecordedReceiver.h"

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(ReceiverFamily)

namespace {

// A MON-VER answer laid out as u-blox lays it out (ZED-F9P Interface Description R04, 5.13.13):
// swVersion in 30 bytes, hwVersion in 10, each extension in 30, every one padded with zeros.
QByteArray monVer(const QByteArray& software, const QByteArray& hardware, const QByteArrayList& extensions)
{
    auto field = [](const QByteArray& text, int size) { return text.leftJustified(size, '\0', true); };
    QByteArray payload = field(software, 30) + field(hardware, 10);
    for (const QByteArray& extension : extensions) {
        payload += field(extension, 30);
    }
    return ubxFrame(0x0A, 0x04, payload);
}

} // namespace

class TestReceiverRecognition final : public QObject
{
    Q_OBJECT

private slots:
    void recordings_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<ReceiverFamily>("family");

        // Standard sentences only: nothing in them names the maker.
        QTest::newRow("LEA-4H") << u"ublox-lea-4h.log"_s << ReceiverFamily::Unknown;
        QTest::newRow("NEO-M8T") << u"ublox-neo-m8t-s.log"_s << ReceiverFamily::Ublox;
        QTest::newRow("MediaTek 3329") << u"mtk-3329.log"_s << ReceiverFamily::MediaTek;
        QTest::newRow("Blumax GPS-009") << u"blumax-gps009.log"_s << ReceiverFamily::Sirf;
        QTest::newRow("BU-303") << u"bu303-moving.log"_s << ReceiverFamily::Sirf;
    }

    void recordings()
    {
        QFETCH(QString, file);
        QFETCH(ReceiverFamily, family);
        ReceiverRecognition recognition;
        for (const ReceiverPacket& packet : packetsOf(recordedOutput(file))) {
            recognition.take(packet);
        }
        QCOMPARE(recognition.family(), family);
    }

    void output_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<ReceiverFamily>("family");

        // Sentences as the makers' documents give them.
        QTest::newRow("u-blox power-up screen")
            << QByteArray() << "$GPTXT,01,01,02,u-blox ag - www.u-blox.com*50\r\n"_ba << ReceiverFamily::Ublox;
        QTest::newRow("u-blox power-up screen, multi-GNSS talker")
            << QByteArray() << "$GNTXT,01,01,02,u-blox AG - www.u-blox.com*4E\r\n"_ba << ReceiverFamily::Ublox;
        QTest::newRow("a text sentence that names no maker")
            << QByteArray() << "$GPTXT,01,01,02,ANTARIS ATR0620 HW 00000040*67\r\n"_ba << ReceiverFamily::Unknown;
        QTest::newRow("PUBX") << QByteArray() << "$PUBX,00*33\r\n"_ba << ReceiverFamily::Ublox;
        QTest::newRow("PMTK") << QByteArray() << "$PMTK010,001*2E\r\n"_ba << ReceiverFamily::MediaTek;
        QTest::newRow("PMTK, checksum wrong") << QByteArray() << "$PMTK010,001*2F\r\n"_ba << ReceiverFamily::Unknown;
        QTest::newRow("PSRF") << QByteArray() << "$PSRF117,16*0B\r\n"_ba << ReceiverFamily::Sirf;
        QTest::newRow("OK after an AT command") << "AT+QGPSEND"_ba
                                                << "\r\nOK\r\n"_ba << ReceiverFamily::Modem;
        QTest::newRow("ERROR after an AT command") << "at+cgps=0"_ba
                                                   << "\r\nERROR\r\n"_ba << ReceiverFamily::Modem;
        QTest::newRow("a device's error after an AT command") << "AT+QGPSEND"_ba
                                                              << "\r\n+CME ERROR: 505\r\n"_ba << ReceiverFamily::Modem;
        QTest::newRow("OK with no AT command") << QByteArray() << "OK\r\n"_ba << ReceiverFamily::Unknown;
        QTest::newRow("OK after another command") << "$PMTK000*32"_ba
                                                  << "OK\r\n"_ba << ReceiverFamily::Unknown;
        QTest::newRow("OK inside a line") << "AT+CGPS=0"_ba
                                          << "NOT OK\r\n"_ba << ReceiverFamily::Unknown;
    }

    void output()
    {
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, output);
        QFETCH(ReceiverFamily, family);
        ReceiverRecognition recognition;
        if (!command.isEmpty()) {
            recognition.commandSent(command);
        }
        for (const ReceiverPacket& packet : packetsOf(output)) {
            recognition.take(packet);
        }
        QCOMPARE(recognition.family(), family);
    }

    void firstToTellHolds()
    {
        ReceiverRecognition recognition;
        const QList<ReceiverPacket> mediaTek = packetsOf("$PMTK010,001*2E\r\n"_ba);
        const QList<ReceiverPacket> sirf = packetsOf("$PSRF117,16*0B\r\n"_ba);
        QVERIFY(recognition.take(mediaTek.first()));
        QVERIFY(!recognition.take(sirf.first()));
        QVERIFY(!recognition.take(mediaTek.first()));
        QCOMPARE(recognition.family(), ReceiverFamily::MediaTek);
    }

    void identity_data()
    {
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QByteArray>("answer");
        // Empty: the answer tells nothing.
        QTest::addColumn<QString>("text");

        // What the ZED-F9P of the recording ublox-zed-f9p-hp.log answered, as its header keeps it.
        QTest::newRow("u-blox ZED-F9P")
            << QByteArray()
            << monVer(
                   "EXT CORE 1.00 (94e56e)",
                   "00190000",
                   {"ROM BASE 0xDD3FE36C", "FWVER=HPG 1.11", "PROTVER=27.10", "MOD=ZED-F9P", "GPS;GLO;GAL;BDS", "QZSS"})
            << u"u-blox ZED-F9P, oprogramowanie HPG 1.11, protokół 27.10"_s;
        // The NaviLock NL-8002U's firmware 2.01, as its recording's header keeps it: no module, no
        // FWVER, the protocol after a space.
        QTest::newRow("u-blox 8, firmware 2.01")
            << QByteArray() << monVer("2.01 (75331)", "00080000", {"PROTVER 15.00"})
            << u"u-blox (sprzęt 00080000), oprogramowanie 2.01 (75331), protokół 15.00"_s;
        QTest::newRow("an extension filling its 30 bytes")
            << QByteArray() << monVer("ROM CORE 3.01 (107888)", "00080000", {"MOD=" + QByteArray(26, 'X')})
            << u"u-blox "_s + QString(26, u'X') + u", oprogramowanie ROM CORE 3.01 (107888)"_s;
        QTest::newRow("MON-VER cut short")
            << QByteArray() << ubxFrame(0x0A, 0x04, QByteArray("ROM CORE 3.01").leftJustified(39, '\0')) << QString();
        // The Fastrax IT520U's recorded answer (mtk-3329.log).
        QTest::newRow("MediaTek, recorded") << QByteArray() << "$PMTK705,AXN_1.30,0145,Fastrax IT500,*67\r\n"_ba
                                            << u"MediaTek Fastrax IT500, AXN_1.30"_s;
        QTest::newRow("MediaTek with an SDK version")
            << QByteArray() << "$PMTK705,AXN_2.31_3339_13101700,5632,PA6H,1.0*6B\r\n"_ba
            << u"MediaTek PA6H, AXN_2.31_3339_13101700"_s;
        QTest::newRow("PMTK705, checksum wrong")
            << QByteArray() << "$PMTK705,AXN_2.31_3339_13101700,5632,PA6H,1.0*6C\r\n"_ba << QString();
        QTest::newRow("modem, command echoed") << "AT+CGMM"_ba
                                               << "AT+CGMM\r\r\nSIM7600E\r\n\r\nOK\r\n"_ba << u"modem z GPS SIM7600E"_s;
        QTest::newRow("modem refuses") << "AT+CGMM"_ba
                                       << "\r\nERROR\r\n"_ba << QString();
        QTest::newRow("a line nobody asked for") << QByteArray() << "SIM7600E\r\n"_ba << QString();
    }

    void identity()
    {
        QFETCH(QByteArray, query);
        QFETCH(QByteArray, answer);
        QFETCH(QString, text);
        IdentityAnswers answers;
        if (!query.isEmpty()) {
            answers.querySent({query, query, true});
        }
        for (const ReceiverPacket& packet : packetsOf(answer)) {
            answers.take(packet);
        }
        QCOMPARE(answers.identity() ? answers.identity()->text() : QString(), text);
    }

    void queries()
    {
        // The poll and the query as the makers' documents write them.
        const QList<IdentityQuery> unknown = identityQueries(ReceiverFamily::Unknown);
        QCOMPARE(unknown.size(), 2);
        QCOMPARE(unknown.at(0).bytes, QByteArray::fromHex("b5620a0400000e34"));
        QCOMPARE(unknown.at(1).bytes, QByteArray("$PMTK605*31\r\n"));
        QCOMPARE(identityQueries(ReceiverFamily::Ublox).size(), 1);
        QCOMPARE(identityQueries(ReceiverFamily::MediaTek).constFirst().shown, QByteArray("$PMTK605*31"));
        QCOMPARE(identityQueries(ReceiverFamily::Modem).constFirst().shown, QByteArray("AT+CGMM"));
        QVERIFY(identityQueries(ReceiverFamily::Sirf).isEmpty());
    }

    void text_data()
    {
        QTest::addColumn<ReceiverFamily>("family");
        QTest::addColumn<QString>("text");

        QTest::newRow("unknown") << ReceiverFamily::Unknown << u"Rozpoznany odbiornik: nieznany"_s;
        QTest::newRow("u-blox") << ReceiverFamily::Ublox << u"Rozpoznany odbiornik: u-blox"_s;
        QTest::newRow("MediaTek") << ReceiverFamily::MediaTek << u"Rozpoznany odbiornik: MediaTek"_s;
        QTest::newRow("SiRF") << ReceiverFamily::Sirf << u"Rozpoznany odbiornik: SiRF"_s;
        QTest::newRow("modem") << ReceiverFamily::Modem << u"Rozpoznany odbiornik: modem z GPS"_s;
    }

    void text()
    {
        QFETCH(ReceiverFamily, family);
        QFETCH(QString, text);
        QCOMPARE(recognitionText(family), text);
    }
};

QTEST_GUILESS_MAIN(TestReceiverRecognition)
#include "TestReceiverRecognition.moc"
