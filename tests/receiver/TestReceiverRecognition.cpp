#include <QTest>

#include "receiver/ReceiverRecognition.h"

#include "RecordedReceiver.h"

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(ReceiverFamily)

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
