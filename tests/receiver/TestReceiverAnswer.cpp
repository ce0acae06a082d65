#include <QTest>

#include "receiver/ReceiverAnswer.h"

#include "RecordedReceiver.h"

using namespace Qt::StringLiterals;

namespace {

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Commands as they go out. u-blox CFG-RST with a controlled GNSS stop and RXM-PMREQ (backup with no
// time limit); MediaTek's standby and test; modems' GPS off.
const QByteArray CfgRstStop = hex("B5 62 06 04 04 00 00 00 08 00 16 74");
const QByteArray RxmPmreq = hex("B5 62 02 41 08 00 00 00 00 00 02 00 00 00 4D 3B");
const QByteArray MediaTekStandby = "$PMTK161,0*28\r\n"_ba;
const QByteArray MediaTekTest = "$PMTK000*32\r\n"_ba;

ReceiverAnswer answerIn(const QByteArray& output)
{
    const QList<ReceiverPacket> packets = packetsOf(output);
    return packets.size() == 1 ? decodeAnswer(packets.first()) : ReceiverAnswer {};
}

} // namespace

Q_DECLARE_METATYPE(ReceiverAnswer::Kind)

class TestReceiverAnswer final : public QObject
{
    Q_OBJECT

private slots:
    void decoded_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<ReceiverAnswer::Kind>("kind");
        QTest::addColumn<QString>("text");

        using Kind = ReceiverAnswer::Kind;
        QTest::newRow("ACK-ACK of CFG-RST")
            << hex("B5 62 05 01 02 00 06 04 12 3B") << Kind::UbxAcknowledged << u"UBX CFG-RST: przyjęte"_s;
        QTest::newRow("ACK-NAK of CFG-RST")
            << hex("B5 62 05 00 02 00 06 04 11 36") << Kind::UbxNotAcknowledged << u"UBX CFG-RST: odrzucone"_s;
        // From the NEO-M8T recording: the receiver took its CFG-TMODE2.
        QTest::newRow("recorded ACK-ACK, message not named")
            << hex("B5 62 05 01 02 00 06 3D 4B 74") << Kind::UbxAcknowledged << u"UBX 06 3D: przyjęte"_s;
        // From the MediaTek recording.
        QTest::newRow("recorded PMTK001, unsupported")
            << "$PMTK001,604,1*30\r\n"_ba << Kind::MediaTekAcknowledgement << u"PMTK604: nieobsługiwane"_s;
        QTest::newRow("PMTK001, invalid")
            << "$PMTK001,101,0*33\r\n"_ba << Kind::MediaTekAcknowledgement << u"PMTK101: nieprawidłowe polecenie"_s;
        QTest::newRow("PMTK001, failed") << "$PMTK001,161,2*37\r\n"_ba << Kind::MediaTekAcknowledgement
                                         << u"PMTK161: poprawne, ale nie wykonane"_s;
        QTest::newRow("PMTK001, done: the answer to the test command")
            << "$PMTK001,0,3*30\r\n"_ba << Kind::MediaTekAcknowledgement << u"PMTK000: wykonane"_s;
        QTest::newRow("PMTK001, a flag no document gives") << "$PMTK001,604,5*34\r\n"_ba << Kind::None << QString();
        QTest::newRow("PMTK001, checksum wrong") << "$PMTK001,604,1*31\r\n"_ba << Kind::None << QString();
        QTest::newRow("OK") << "OK\r\n"_ba << Kind::AtOk << u"OK"_s;
        QTest::newRow("ERROR") << "ERROR\r\n"_ba << Kind::AtError << u"ERROR"_s;
        QTest::newRow("+CME ERROR") << "+CME ERROR: 505\r\n"_ba << Kind::AtError << u"+CME ERROR: 505"_s;
        QTest::newRow("a position") << "$GPGGA,102128.000,5129.0623,N,00632.2910,E,1,4,1.31,29.7,M,47.4,M,,*6D\r\n"_ba
                                    << Kind::None << QString();
        QTest::newRow("a UBX message that answers nothing")
            << recordedOutput(u"ublox-neo-m8t-s.log"_s).left(60) << Kind::None << QString();
    }

    void decoded()
    {
        QFETCH(QByteArray, output);
        QFETCH(ReceiverAnswer::Kind, kind);
        QFETCH(QString, text);
        const ReceiverAnswer answer = answerIn(output);
        QCOMPARE(answer.kind, kind);
        QCOMPARE(answer.text(), text);
    }

    void answers_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<bool>("answers");

        const QByteArray ackCfgRst = hex("B5 62 05 01 02 00 06 04 12 3B");
        QTest::newRow("ACK-ACK, the message acknowledged") << ackCfgRst << CfgRstStop << true;
        QTest::newRow("ACK-NAK, the message refused") << hex("B5 62 05 00 02 00 06 04 11 36") << CfgRstStop << true;
        QTest::newRow("ACK-ACK, another message") << ackCfgRst << RxmPmreq << false;
        QTest::newRow("ACK-ACK, a text command") << ackCfgRst << MediaTekStandby << false;
        QTest::newRow("PMTK001, the command's number") << "$PMTK001,161,3*36\r\n"_ba << MediaTekStandby << true;
        QTest::newRow("PMTK001, another number") << "$PMTK001,161,3*36\r\n"_ba << MediaTekTest << false;
        QTest::newRow("PMTK001 of the test command") << "$PMTK001,0,3*30\r\n"_ba << MediaTekTest << true;
        QTest::newRow("PMTK001, a UBX command") << "$PMTK001,6,3*36\r\n"_ba << CfgRstStop << false;
        QTest::newRow("OK, an AT command") << "OK\r\n"_ba
                                           << "AT+QGPSEND\r\n"_ba << true;
        QTest::newRow("OK, an AT command in small letters") << "OK\r\n"_ba
                                                            << "at+cgnspwr=0"_ba << true;
        QTest::newRow("ERROR, an AT command") << "ERROR\r\n"_ba
                                              << "AT+CGPS=0"_ba << true;
        QTest::newRow("OK, a sentence") << "OK\r\n"_ba << MediaTekStandby << false;
        QTest::newRow("OK, a UBX frame") << "OK\r\n"_ba << CfgRstStop << false;
        QTest::newRow("a position answers nothing")
            << "$GPGGA,102128.000,5129.0623,N,00632.2910,E,1,4,1.31,29.7,M,47.4,M,,*6D\r\n"_ba << MediaTekTest << false;
    }

    void answers()
    {
        QFETCH(QByteArray, output);
        QFETCH(QByteArray, command);
        QFETCH(bool, answers);
        QCOMPARE(answerIn(output).answers(command), answers);
    }
};

QTEST_GUILESS_MAIN(TestReceiverAnswer)
#include "TestReceiverAnswer.moc"
