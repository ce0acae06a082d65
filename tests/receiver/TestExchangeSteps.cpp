#include <QTest>

#include "receiver/CommandForm.h"
#include "receiver/ReceiverExchange.h"
#include "receiver/ReceiverPort.h"
#include "support/FakeReceiverPort.h"

using namespace Qt::StringLiterals;

namespace {

// A port that does what a row says, and one trace of everything: the port's calls, what the exchange
// tells and the pauses it asks for, in the order they happen.
struct ScriptedPort final : ExchangeObserver
{
    ScriptedPort()
    {
        port.trace = &trace;
        port.opens = true;
        port.failureReason = u"powód"_s;
    }

    // The open that succeeds (1 = the first); -1: none does.
    void opensAt(int attempt)
    {
        port.opens = attempt >= 0;
        port.failedOpensFirst = attempt - 1;
    }

    void opened() override { trace.append(u"opened"_s); }
    void openFailed(const QString& text) override { trace.append(u"openFailed "_s + text); }
    void answered(const QString& announcement) override { trace.append(u"answered "_s + announcement); }
    void portFailed(const QString& text) override { trace.append(u"portFailed "_s + text); }
    void commandRefused(const RefusedCommand& refused) override { trace.append(u"refused "_s + refused.text); }

    FakeReceiverPort port;
    QStringList trace;
};

// Runs the exchange to its end as the launcher does, each pause written into the trace.
void runToEnd(ReceiverExchange& exchange, ScriptedPort& rig)
{
    exchange.runToEnd([&rig](int pause) { rig.trace.append(u"pause %1"_s.arg(pause)); });
}

QStringList repeated(int times, const QStringList& steps)
{
    QStringList all;
    for (int i = 0; i < times; ++i) {
        all += steps;
    }
    return all;
}

const QString Opened = u"open P 4800"_s;
const QString On = u"answered Odbiornik GPS został włączony."_s;
const QString Off = u"answered Odbiornik GPS został wyłączony."_s;

} // namespace

class TestExchangeSteps final : public QObject
{
    Q_OBJECT

private slots:
    void steps_data();
    void steps();
    void switchesOffAfterAFailedSwitchOn_data();
    void switchesOffAfterAFailedSwitchOn();
    void cutShortBetweenSteps();
    void byHandWritesOnlyTheCommand();
};

void TestExchangeSteps::steps_data()
{
    QTest::addColumn<int>("opensAt");
    QTest::addColumn<bool>("missing");
    QTest::addColumn<bool>("lostBeforeList");
    QTest::addColumn<CommandList>("list");
    QTest::addColumn<QByteArrayList>("commands");
    QTest::addColumn<QByteArrayList>("replies");
    QTest::addColumn<QList<int>>("failingWrites");
    QTest::addColumn<QStringList>("expected");

    const QStringList openedAtOnce {Opened, u"pause 50"_s, u"opened"_s};
    QTest::newRow("switching on: each command, its pause, its reply; an answer announced")
        << 1 << false << false << CommandList::Before << QByteArrayList {"A", "B"} << QByteArrayList {"", "$X,OK*00"}
        << QList<int>()
        << openedAtOnce
            + QStringList {
                u"write A%0D"_s, u"pause 100"_s, u"read 255"_s, u"write B%0D"_s, u"pause 100"_s, u"read 255"_s, On};
    QTest::newRow("switching off: an answered command is followed by the long pause")
        << 1 << false << false << CommandList::After << QByteArrayList {"A", "B"} << QByteArrayList {"OK", "ok"}
        << QList<int>()
        << openedAtOnce
            + QStringList {u"write A%0D"_s,
                           u"pause 100"_s,
                           u"read 255"_s,
                           Off,
                           u"pause 5000"_s,
                           u"write B%0D"_s,
                           u"pause 100"_s,
                           u"read 255"_s};
    QTest::newRow("a device that appears late is waited for")
        << 3 << true << false << CommandList::Before << QByteArrayList() << QByteArrayList() << QList<int>()
        << QStringList {Opened, u"pause 100"_s, Opened, u"pause 100"_s, Opened, u"pause 50"_s, u"opened"_s};
    QTest::newRow("a device that never appears is waited for 3 s")
        << -1 << true << false << CommandList::Before << QByteArrayList {"A"} << QByteArrayList() << QList<int>()
        << repeated(30, {Opened, u"pause 100"_s})
            + QStringList {Opened, u"pause 50"_s, u"openFailed Nie udało się nawiązać połączenia na porcie P\npowód"_s};
    QTest::newRow("a port that refuses is not tried again, and nothing is sent")
        << -1 << false << false << CommandList::Before << QByteArrayList {"A"} << QByteArrayList() << QList<int>()
        << QStringList {Opened, u"pause 50"_s, u"openFailed Nie udało się nawiązać połączenia na porcie P\npowód"_s};
    QTest::newRow("a port that fails mid-list ends the list and is closed")
        << 1 << false << false << CommandList::Before << QByteArrayList {"A", "B", "C"} << QByteArrayList()
        << QList<int> {2}
        << openedAtOnce
            + QStringList {u"write A%0D"_s,
                           u"pause 100"_s,
                           u"read 255"_s,
                           u"write B%0D"_s,
                           u"close"_s,
                           u"portFailed Błąd portu P: błąd zapisu"_s};
    QTest::newRow("switching off: a line lost meanwhile is opened again first")
        << 1 << false << true << CommandList::After << QByteArrayList {"A"} << QByteArrayList() << QList<int>()
        << openedAtOnce
            + QStringList {u"close"_s, Opened, u"pause 50"_s, u"write A%0D"_s, u"pause 100"_s, u"read 255"_s};
    QTest::newRow("switching off: a first write that fails opens the line again, once")
        << 1 << false << false << CommandList::After << QByteArrayList {"A"} << QByteArrayList() << QList<int> {1, 2}
        << openedAtOnce
            + QStringList {u"write A%0D"_s,
                           u"close"_s,
                           Opened,
                           u"pause 50"_s,
                           u"write A%0D"_s,
                           u"close"_s,
                           u"portFailed Błąd portu P: błąd zapisu"_s};
    QTest::newRow("switching on: a first write that fails is a port error")
        << 1 << false << false << CommandList::Before << QByteArrayList {"A"} << QByteArrayList() << QList<int> {1}
        << openedAtOnce + QStringList {u"write A%0D"_s, u"close"_s, u"portFailed Błąd portu P: błąd zapisu"_s};
    QTest::newRow("forms: bytes without the line ending, a pause alone, text with it")
        << 1 << false << false << CommandList::Before
        << QByteArrayList {"!HEX b5 62", "!WAIT 250", "!ubx 06 04 00 00 08 00", "$PX"} << QByteArrayList()
        << QList<int>()
        << openedAtOnce
            + QStringList {u"write %B5b"_s,
                           u"pause 100"_s,
                           u"read 255"_s,
                           u"pause 250"_s,
                           u"write %B5b%06%04%04%00%00%00%08%00%16t"_s,
                           u"pause 100"_s,
                           u"read 255"_s,
                           u"write $PX%0D"_s,
                           u"pause 100"_s,
                           u"read 255"_s};
    // UBX ACK-ACK names the class and id it answers; PMTK001 the command's number and flag 3 for
    // "action succeeded".
    const QByteArray ackRst = QByteArray::fromHex("b562050102000604123b");
    const QByteArray ackMsg = QByteArray::fromHex("b5620501020006010f38");
    QTest::newRow("switching on: an acknowledgement of the command counts as OK")
        << 1 << false << false << CommandList::Before << QByteArrayList {"!UBX CFG-RST 00 00 09 00", "$PMTK161,0*28"}
        << QByteArrayList {ackRst, "$PMTK001,161,3*36\r\n"} << QList<int>()
        << openedAtOnce
            + QStringList {u"write %B5b%06%04%04%00%00%00%09%00%17v"_s,
                           u"pause 100"_s,
                           u"read 255"_s,
                           On,
                           u"write $PMTK161,0*28%0D"_s,
                           u"pause 100"_s,
                           u"read 255"_s,
                           On};
    QTest::newRow(
        "switching off: an acknowledgement asks for the long pause; one of another command or a refusal does not")
        << 1 << false << false << CommandList::After
        << QByteArrayList {"!UBX CFG-RST 00 00 08 00", "!UBX CFG-RST 00 00 08 00", "$PMTK161,0*28"}
        << QByteArrayList {ackRst, ackMsg, "$PMTK001,161,2*37\r\n"} << QList<int>()
        << openedAtOnce
            + QStringList {u"write %B5b%06%04%04%00%00%00%08%00%16t"_s,
                           u"pause 100"_s,
                           u"read 255"_s,
                           Off,
                           u"pause 5000"_s,
                           u"write %B5b%06%04%04%00%00%00%08%00%16t"_s,
                           u"pause 100"_s,
                           u"read 255"_s,
                           u"write $PMTK161,0*28%0D"_s,
                           u"pause 100"_s,
                           u"read 255"_s};
    QTest::newRow("a form that cannot be read is skipped and the rest goes out")
        << 1 << false << false << CommandList::After << QByteArrayList {"!HEX 0", "!WAIT 60001", "B"}
        << QByteArrayList() << QList<int>()
        << openedAtOnce
            + QStringList {u"refused "_s + commandProblemText(CommandList::After, 1, parseCommand("!HEX 0").problem),
                           u"refused "_s
                               + commandProblemText(CommandList::After, 2, parseCommand("!WAIT 60001").problem),
                           u"write B%0D"_s,
                           u"pause 100"_s,
                           u"read 255"_s};
    QTest::newRow("switching off: the first write after a pause still opens a silent lost line again")
        << 1 << false << false << CommandList::After << QByteArrayList {"!WAIT 10", "A"} << QByteArrayList()
        << QList<int> {1}
        << openedAtOnce
            + QStringList {u"pause 10"_s,
                           u"write A%0D"_s,
                           u"close"_s,
                           Opened,
                           u"pause 50"_s,
                           u"write A%0D"_s,
                           u"pause 100"_s,
                           u"read 255"_s};
}

void TestExchangeSteps::steps()
{
    QFETCH(int, opensAt);
    QFETCH(bool, missing);
    QFETCH(bool, lostBeforeList);
    QFETCH(CommandList, list);
    QFETCH(QByteArrayList, commands);
    QFETCH(QByteArrayList, replies);
    QFETCH(QList<int>, failingWrites);
    QFETCH(QStringList, expected);

    ScriptedPort rig;
    rig.opensAt(opensAt);
    rig.port.missing = missing;
    rig.port.replies = replies;
    rig.port.failingWrites = failingWrites;
    ReceiverExchange exchange(rig.port, rig);
    exchange.open({u"P"_s, 4800, "\r"});
    runToEnd(exchange, rig);
    if (lostBeforeList) {
        rig.port.loseLine();
    }
    exchange.sendList(list, commands);
    runToEnd(exchange, rig);

    QCOMPARE(rig.trace, expected);
    QVERIFY(exchange.isDone());
}

void TestExchangeSteps::switchesOffAfterAFailedSwitchOn_data()
{
    QTest::addColumn<int>("opensAt");
    QTest::addColumn<QList<int>>("failingWrites");
    QTest::addColumn<bool>("comesBack");
    QTest::addColumn<QStringList>("afterSwitchingOn");
    QTest::addColumn<QStringList>("switchingOff");

    const QStringList failedAtB {Opened,
                                 u"pause 50"_s,
                                 u"opened"_s,
                                 u"write A%0D"_s,
                                 u"pause 100"_s,
                                 u"read 255"_s,
                                 u"write B%0D"_s,
                                 u"close"_s,
                                 u"portFailed Błąd portu P: błąd zapisu"_s};
    QTest::newRow("the line comes back: opened again, then the list")
        << 1 << QList<int> {2} << true << failedAtB
        << QStringList {Opened, u"pause 50"_s, u"write C%0D"_s, u"pause 100"_s, u"read 255"_s};
    QTest::newRow("the line stays away: waited for 3 s, then the port error")
        << 1 << QList<int> {2} << false << failedAtB
        << repeated(30, {Opened, u"pause 100"_s})
            + QStringList {Opened, u"portFailed Błąd portu P: urządzenie odłączone"_s};
    QTest::newRow("a port that never opened is not tried again")
        << -1 << QList<int>() << true
        << QStringList {Opened, u"pause 50"_s, u"openFailed Nie udało się nawiązać połączenia na porcie P\npowód"_s}
        << QStringList();
}

// The adapter pulled out while switching on leaves a receiver that may be on: the switching-off list
// opens the line again, as after a line lost while the program ran.
void TestExchangeSteps::switchesOffAfterAFailedSwitchOn()
{
    QFETCH(int, opensAt);
    QFETCH(QList<int>, failingWrites);
    QFETCH(bool, comesBack);
    QFETCH(QStringList, afterSwitchingOn);
    QFETCH(QStringList, switchingOff);

    ScriptedPort rig;
    rig.opensAt(opensAt);
    rig.port.failingWrites = failingWrites;
    ReceiverExchange exchange(rig.port, rig);
    exchange.open({u"P"_s, 4800, "\r"});
    exchange.sendList(CommandList::Before, {"A", "B"});
    runToEnd(exchange, rig);
    QCOMPARE(rig.trace, afterSwitchingOn);
    QCOMPARE(exchange.canSwitchOff(), opensAt > 0);

    rig.trace.clear();
    rig.port.opens = comesBack;
    exchange.sendList(CommandList::After, {"C"});
    runToEnd(exchange, rig);
    QCOMPARE(rig.trace, switchingOff);
    QCOMPARE(exchange.isOpen(), comesBack && opensAt > 0);
}

// Dropped during a pause, the rest of a list goes no further, and the port stays open for the next.
void TestExchangeSteps::cutShortBetweenSteps()
{
    ScriptedPort rig;
    ReceiverExchange exchange(rig.port, rig);
    exchange.open({u"P"_s, 4800, "\r"});
    runToEnd(exchange, rig);
    rig.trace.clear();
    exchange.sendList(CommandList::Before, {"A", "!WAIT 5000", "B"});
    exchange.runToEnd([&](int pause) {
        rig.trace.append(u"pause %1"_s.arg(pause));
        if (pause == 5000) {
            exchange.abandon();
        }
    });
    exchange.sendList(CommandList::After, {"C"});
    runToEnd(exchange, rig);
    QCOMPARE(rig.trace,
             QStringList({u"write A%0D"_s,
                          u"pause 100"_s,
                          u"read 255"_s,
                          u"pause 5000"_s,
                          u"write C%0D"_s,
                          u"pause 100"_s,
                          u"read 255"_s}));
}

void TestExchangeSteps::byHandWritesOnlyTheCommand()
{
    ScriptedPort rig;
    ReceiverExchange exchange(rig.port, rig);
    exchange.open({u"P"_s, 4800, "\r\n"});
    runToEnd(exchange, rig);
    rig.trace.clear();
    exchange.sendByHand("$PMTK000*32");
    runToEnd(exchange, rig);
    QCOMPARE(rig.trace, QStringList {u"write $PMTK000*32%0D%0A"_s});
    rig.trace.clear();
    exchange.sendByHand("!HEX FF");
    exchange.sendByHand("!HEX F");
    runToEnd(exchange, rig);
    QCOMPARE(rig.trace,
             QStringList(
                 {u"write %FF"_s, u"refused Polecenie jest pomijane: "_s + parseCommand("!HEX F").problem + u"."_s}));
}

QTEST_GUILESS_MAIN(TestExchangeSteps)
#include "TestExchangeSteps.moc"
