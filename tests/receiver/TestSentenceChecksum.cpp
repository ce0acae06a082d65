#include <QTest>

#include "receiver/SentenceChecksum.h"

using State = SentenceChecksum::State;

// The "*hh" of a "$" sentence: judged, and put right.
class TestSentenceChecksum final : public QObject
{
    Q_OBJECT

private slots:
    void judgesSentenceChecksums_data();
    void judgesSentenceChecksums();
    void putsTheChecksumRight_data();
    void putsTheChecksumRight();
};

void TestSentenceChecksum::judgesSentenceChecksums_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<State>("state");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("good") << QByteArray("$PMTK101*32") << State::Good << QByteArray("32");
    QTest::newRow("good, lower case") << QByteArray("$GPGGA,1*4b") << State::Good << QByteArray("4B");
    QTest::newRow("leading zero") << QByteArray("$AB*") << State::Missing << QByteArray("03");
    QTest::newRow("one digit") << QByteArray("$PMTK101*3") << State::Missing << QByteArray("32");
    QTest::newRow("no star") << QByteArray("$PMTK101") << State::Missing << QByteArray("32");
    QTest::newRow("wrong") << QByteArray("$PMTK101*23") << State::Wrong << QByteArray("32");
    QTest::newRow("only the dollar") << QByteArray("$") << State::Missing << QByteArray("00");
    QTest::newRow("no sentence") << QByteArray("AT+CGPS=1*32") << State::NotASentence << QByteArray();
}

void TestSentenceChecksum::judgesSentenceChecksums()
{
    QFETCH(QByteArray, text);
    QFETCH(State, state);
    QFETCH(QByteArray, expected);
    const SentenceChecksum sum = checkSentence(text);
    QCOMPARE(sum.state, state);
    QCOMPARE(sum.expected, expected);
}

void TestSentenceChecksum::putsTheChecksumRight_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("corrected");

    QTest::newRow("good stays") << QByteArray("$PMTK161,0*28") << QByteArray("$PMTK161,0*28");
    QTest::newRow("good in lower case stays") << QByteArray("$PSRF117,16*0b") << QByteArray("$PSRF117,16*0b");
    QTest::newRow("wrong") << QByteArray("$PMTK161,0*82") << QByteArray("$PMTK161,0*28");
    QTest::newRow("missing") << QByteArray("$PMTK000") << QByteArray("$PMTK000*32");
    QTest::newRow("star without digits") << QByteArray("$PMTK000*") << QByteArray("$PMTK000*32");
    QTest::newRow("one digit") << QByteArray("$PSRF117,16*0") << QByteArray("$PSRF117,16*0B");
    QTest::newRow("blank after the digits") << QByteArray("$PMTK000*32 ") << QByteArray("$PMTK000*32");
    QTest::newRow("only the dollar") << QByteArray("$") << QByteArray("$*00");
    QTest::newRow("AT command stays") << QByteArray("AT+QGPSEND") << QByteArray("AT+QGPSEND");
    QTest::newRow("binary form stays") << QByteArray("!HEX 24 2A") << QByteArray("!HEX 24 2A");
}

void TestSentenceChecksum::putsTheChecksumRight()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, corrected);
    QCOMPARE(withCorrectChecksum(text), corrected);
    if (text.startsWith('$')) {
        QCOMPARE(checkSentence(corrected).state, State::Good);
    }
}

QTEST_GUILESS_MAIN(TestSentenceChecksum)
#include "TestSentenceChecksum.moc"
