#include <memory>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "launcher/ReceiverSession.h"
#include "ports/SerialReceiverPort.h"
#include "receiver/CommandForm.h"
#include "settings/SettingsKeys.h"
#include "support/LauncherHarness.h"
#include "support/LineSettings.h"
#include "support/PtyReceiver.h"
#include "support/SettingsText.h"

using namespace Qt::StringLiterals;
using Launcher::TMain;

namespace {

const QString SwitchedOn = u"Odbiornik GPS został włączony."_s;
const QString SwitchedOff = u"Odbiornik GPS został wyłączony."_s;

// The receiver's session over a real serial port, the launcher's other seams fakes, and a
// pseudo-terminal receiver that answers each command while the launcher sleeps after writing it.
struct Rig : LauncherHarness
{
    Rig()
    {
        port.passTo(line);
        sleeper.onSleep = [this](int milliseconds) {
            if (milliseconds == 100) {
                receiver.answerNext();
            }
        };
    }

    // [Settings] with the port switched on (unless connect is false), for more keys to follow.
    SettingsText switchedOn() const { return SettingsText().section("Settings").set("RS232Connect", connect); }
    // The same with the receiver's port.
    SettingsText receiverSettings() const { return switchedOn().set("RS232Port", receiver.slavePath().toLocal8Bit()); }

    // The session over the settings opened the way start-up opens them.
    Launcher::ReceiverSession& session()
    {
        if (!m_session) {
            m_settings.open(settingsPath());
            m_session = std::make_unique<Launcher::ReceiverSession>(
                m_settings, port, sleeper, blockingSleeper, tray, prompts);
        }
        return *m_session;
    }
    // A whole launcher window, which opens its settings itself in start-up.
    TMain& startUp()
    {
        create().FormCreate();
        return *main;
    }

    PtyReceiver receiver;
    bool connect = true;
    SerialReceiverPort line;

private:
    SettingsFile m_settings;
    std::unique_ptr<Launcher::ReceiverSession> m_session;
};

QStringList balloonTexts(const FakeTrayIcon& tray)
{
    QStringList texts;
    for (const FakeTrayIcon::Balloon& balloon : tray.balloons) {
        texts.append(balloon.text);
    }
    return texts;
}

} // namespace

class TestReceiverExchange final : public QObject
{
    Q_OBJECT

private slots:
    void sendsTheListInOrderAndNoFurtherKey();
    void sendsEachFormAsItSays();
    void emptyListSendsNothing_data();
    void emptyListSendsNothing();
    void terminatorFixedAtConnect_data();
    void terminatorFixedAtConnect();
    void balloonForCapitalOk_data();
    void balloonForCapitalOk();
    void okBeyondTheFirst255IsFoundByTheNextRead();
    void switchingOffPausesAfterEachAnsweredCommand();
    void switchingOffWithoutDisplayRunsNothingMeanwhile();
    void lineSpeed_data();
    void lineSpeed();
    void openFailureWarnsAndSendsNothing_data();
    void openFailureWarnsAndSendsNothing();
    void openFailureReasonComesFromThePort();
    void receiverPulledOutMidList();
    void startUpGoesOnWithoutReceiver_data();
    void startUpGoesOnWithoutReceiver();
    void pulledOutInCloseSequenceStillSavesGeometry();
    void lostLineOpenedAgainBeforeSwitchingOff_data();
    void lostLineOpenedAgainBeforeSwitchingOff();
};

void TestReceiverExchange::sendsTheListInOrderAndNoFurtherKey()
{
    Rig rig;
    rig.writeSettings(rig.receiverSettings()
                          .set("CR", 1)
                          .set("LF", 1)
                          .set("SendBefore", 1)
                          .section("SendBefore")
                          .set("Count", 3)
                          .set("Command[2]", "$PSTART,2")
                          .set("Command[0]", "$PSTART,0")
                          .set("Command[1]", "$PSTART,1")
                          .set("Command[3]", "$PSTART,3"));
    rig.receiver.setTerminator("\r\n");
    rig.startUp();

    QCOMPARE(rig.receiver.received(), QByteArray("$PSTART,0\r\n$PSTART,1\r\n$PSTART,2\r\n"));
    QCOMPARE(rig.sleeper.waits, QList<int>({50, 100, 100, 100}));
    QVERIFY(rig.prompts.shown.isEmpty());
    QVERIFY(rig.tray.balloons.isEmpty());
    QVERIFY(rig.port.isOpen());
}

void TestReceiverExchange::sendsEachFormAsItSays()
{
    Rig rig;
    // Each write is a command of its own, told apart by the pause after it; the sentence is answered.
    rig.receiver.setScript({PtyReceiver::none(), PtyReceiver::none(), PtyReceiver::ok(), PtyReceiver::none()});
    rig.writeSettings(
        rig.receiverSettings()
            .set("CR", 1)
            .set("LF", 1)
            .set("SendBefore", 1)
            .commands(
                "SendBefore",
                {"!HEX FF", "!WAIT 500", "!UBX CFG-RST 00 00 09 00", "!UBX 06 04 0", "$PMTK000*32", "!hex b562 0604"}));
    rig.startUp();

    // The controlled GNSS start as u-blox frames it: sync, class, id, length, payload, checksum.
    const QByteArray start = QByteArray::fromHex("b56206040400000009001776");
    QCOMPARE(rig.receiver.received(),
             QByteArray::fromHex("ff") + start + "$PMTK000*32\r\n" + QByteArray::fromHex("b5620604"));
    // The pause stands alone: nothing is read after it.
    QCOMPARE(rig.sleeper.waits, QList<int>({50, 100, 500, 100, 100, 100}));
    // The unreadable form is told after the list, so that no answer's balloon hides it.
    QCOMPARE(balloonTexts(rig.tray).size(), 2);
    QCOMPARE(rig.tray.balloons.first().text, SwitchedOn);
    QCOMPARE(rig.tray.balloons.last().icon, TrayIcon::BalloonIcon::Warning);
    QCOMPARE(rig.tray.balloons.last().text,
             commandProblemText(CommandList::Before, 4, parseCommand("!UBX 06 04 0").problem));
    QVERIFY(rig.tray.balloons.last().text.startsWith(
        u"Polecenie nr 4 z listy poleceń przed uruchomieniem aplikacji jest pomijane: "_s));
    // Nothing is lost: the stored text stays as written.
    QVERIFY(rig.settings().contains("Command[3]=!UBX 06 04 0\r\n"));
}

void TestReceiverExchange::emptyListSendsNothing_data()
{
    QTest::addColumn<QByteArray>("count");
    QTest::newRow("0") << QByteArray("0");
    QTest::newRow("negative") << QByteArray("-3");
    QTest::newRow("missing") << QByteArray();
}

void TestReceiverExchange::emptyListSendsNothing()
{
    QFETCH(QByteArray, count);
    Rig rig;
    SettingsText settings = rig.receiverSettings().set("SendBefore", 1).set("SendAfter", 1);
    for (const QByteArray& list : {QByteArray("SendBefore"), QByteArray("SendAfter")}) {
        settings.section(list);
        if (!count.isNull()) {
            settings.set("Count", count);
        }
        settings.set("Command[0]", list == "SendBefore" ? "ON" : "OFF");
    }
    rig.writeSettings(settings);
    rig.startUp().FormClose();

    QCOMPARE(rig.receiver.received(), QByteArray());
    QCOMPARE(rig.sleeper.waits, QList<int>({50}));
    QVERIFY(rig.tray.balloons.isEmpty());
    QVERIFY(rig.prompts.shown.isEmpty());
}

void TestReceiverExchange::terminatorFixedAtConnect_data()
{
    QTest::addColumn<bool>("cr");
    QTest::addColumn<bool>("lf");
    QTest::addColumn<QByteArray>("terminator");
    QTest::newRow("neither") << false << false << QByteArray();
    QTest::newRow("CR") << true << false << QByteArray("\r");
    QTest::newRow("LF") << false << true << QByteArray("\n");
    QTest::newRow("CR LF") << true << true << QByteArray("\r\n");
}

void TestReceiverExchange::terminatorFixedAtConnect()
{
    QFETCH(bool, cr);
    QFETCH(bool, lf);
    QFETCH(QByteArray, terminator);
    Rig rig;
    rig.receiver.setTerminator(terminator);
    rig.writeSettings(
        rig.receiverSettings().set("CR", cr).set("LF", lf).set("SendBefore", 1).commands("SendBefore", {"A1", "B2"}));
    TMain& window = rig.startUp();
    QCOMPARE(rig.receiver.received(), "A1" + terminator + "B2" + terminator);

    // A change of the line ending made while the launcher runs does not reach the second list; a
    // change of that list does.
    rig.writeSettings(
        rig.receiverSettings().set("CR", !cr).set("LF", !lf).set("SendAfter", 1).commands("SendAfter", {"C3"}));
    window.FormClose();
    QCOMPARE(rig.receiver.received(), "A1" + terminator + "B2" + terminator + "C3" + terminator);
}

void TestReceiverExchange::balloonForCapitalOk_data()
{
    QTest::addColumn<CommandList>("list");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("balloon");
    QTest::newRow("OK") << CommandList::Before << QByteArray("OK\r\n") << SwitchedOn;
    QTest::newRow("OK inside text") << CommandList::Before << QByteArray("$PACK,xOKy*1F\r\n") << SwitchedOn;
    QTest::newRow("ok") << CommandList::Before << QByteArray("ok\r\n") << QString();
    QTest::newRow("Ok") << CommandList::Before << QByteArray("Ok\r\n") << QString();
    QTest::newRow("O K apart") << CommandList::Before << QByteArray("O K\r\n") << QString();
    QTest::newRow("no answer") << CommandList::Before << QByteArray() << QString();
    QTest::newRow("off, OK") << CommandList::After << QByteArray("OK") << SwitchedOff;
    QTest::newRow("off, oK") << CommandList::After << QByteArray("oK") << QString();
}

void TestReceiverExchange::balloonForCapitalOk()
{
    QFETCH(CommandList, list);
    QFETCH(QByteArray, answer);
    QFETCH(QString, balloon);
    Rig rig;
    rig.writeSettings(rig.receiverSettings().set("CR", 1).commands(commandListSection(list), {"GO"}));
    rig.receiver.setTerminator("\r");
    rig.receiver.setScript({PtyReceiver::text(answer)});
    rig.session().connect();
    rig.session().send(list);

    QCOMPARE(rig.receiver.commands(), QList<QByteArray>({"GO"}));
    if (balloon.isEmpty()) {
        QVERIFY(rig.tray.balloons.isEmpty());
        return;
    }
    QCOMPARE(rig.tray.balloons.size(), 1);
    const FakeTrayIcon::Balloon shown = rig.tray.balloons.first();
    QCOMPARE(shown.title, u"Trovenix"_s);
    QCOMPARE(shown.text, balloon);
    QCOMPARE(shown.icon, TrayIcon::BalloonIcon::Information);
    QCOMPARE(shown.seconds, 10);
}

void TestReceiverExchange::okBeyondTheFirst255IsFoundByTheNextRead()
{
    Rig rig;
    rig.writeSettings(
        rig.receiverSettings().set("LF", 1).set("SendBefore", 1).commands("SendBefore", {"ON", "STATUS"}));
    rig.receiver.setTerminator("\n");
    rig.receiver.setScript({PtyReceiver::nmeaThenOk(), PtyReceiver::none()});
    QList<qsizetype> balloonsBeforeEachRead;
    rig.sleeper.onSleep = [&rig, &balloonsBeforeEachRead](int milliseconds) {
        if (milliseconds == 100) {
            balloonsBeforeEachRead.append(rig.tray.balloons.size());
            rig.receiver.answerNext();
        }
    };
    rig.startUp();

    QCOMPARE(balloonsBeforeEachRead, QList<qsizetype>({0, 0}));
    QCOMPARE(balloonTexts(rig.tray), QStringList({SwitchedOn}));
}

void TestReceiverExchange::switchingOffPausesAfterEachAnsweredCommand()
{
    Rig rig;
    rig.writeSettings(rig.receiverSettings().set("CR", 1).set("SendAfter", 1).commands("SendAfter", {"A", "B", "C"}));
    rig.receiver.setTerminator("\r");
    rig.receiver.setScript({PtyReceiver::ok(), PtyReceiver::none(), PtyReceiver::ok()});
    rig.session().connect();
    rig.session().send(CommandList::After);
    QVERIFY(rig.port.isOpen());
    rig.session().disconnect();

    QCOMPARE(rig.sleeper.waits, QList<int>({50, 100, 5000, 100, 100, 5000}));
    QCOMPARE(balloonTexts(rig.tray), QStringList({SwitchedOff, SwitchedOff}));
    QVERIFY(!rig.port.isOpen());
}

void TestReceiverExchange::switchingOffWithoutDisplayRunsNothingMeanwhile()
{
    Rig rig;
    rig.blockingSleeper.onSleep = rig.sleeper.onSleep;
    rig.writeSettings(rig.receiverSettings().set("CR", 1).set("SendAfter", 1).commands("SendAfter", {"A", "B"}));
    rig.receiver.setTerminator("\r");
    rig.receiver.setScript({PtyReceiver::ok(), PtyReceiver::none()});
    rig.session().connect();
    rig.session().switchOffWithoutDisplay();

    // The window system is gone: the pauses hold the thread, and no balloon is shown.
    QCOMPARE(rig.receiver.commands(), QList<QByteArray>({"A", "B"}));
    QCOMPARE(rig.sleeper.waits, QList<int>({50}));
    QCOMPARE(rig.blockingSleeper.waits, QList<int>({100, 5000, 100}));
    QVERIFY(rig.tray.balloons.isEmpty());
    QVERIFY(!rig.port.isOpen());
}

void TestReceiverExchange::lineSpeed_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("speed");
    QTest::newRow("4800") << QByteArray("4800") << 4800;
    QTest::newRow("free rate") << QByteArray("250000") << 250000;
    QTest::newRow("no integer") << QByteArray("fast") << 9600;
    QTest::newRow("missing") << QByteArray() << 9600;
}

void TestReceiverExchange::lineSpeed()
{
    QFETCH(QByteArray, stored);
    QFETCH(int, speed);
    Rig rig;
    SettingsText settings = rig.receiverSettings();
    if (!stored.isNull()) {
        settings.set("RS232BaudRate", stored);
    }
    rig.writeSettings(settings);
    rig.session().connect();
    QVERIFY(rig.port.isOpen());
    const LineSettings line = readLineSettings(rig.receiver.slavePath());
    QVERIFY2(line.valid, qPrintable(line.error));
    QCOMPARE(line.outputSpeed, speed);
}

void TestReceiverExchange::openFailureWarnsAndSendsNothing_data()
{
    QTest::addColumn<QString>("situation");
    // The second line: why, as the system tells it.
    QTest::addColumn<QString>("reason");
    const QString missing = u"Nie ma takiego urządzenia: odbiornik jest odłączony albo port ma inną nazwę."_s;
    QTest::newRow("empty name") << u"empty"_s << QString();
    QTest::newRow("no such port") << u"missing"_s << missing;
    QTest::newRow("no name stored") << u"default"_s << missing;
    // Its holder is this very process, which the lookup does not name.
    QTest::newRow("held by another opener") << u"held"_s << QString();
}

void TestReceiverExchange::openFailureWarnsAndSendsNothing()
{
    QFETCH(QString, situation);
    QFETCH(QString, reason);
    Rig rig;
    SerialReceiverPort otherOpener;
    QString name = rig.receiver.slavePath();
    if (situation == u"empty") {
        name.clear();
    } else if (situation == u"missing") {
        name = u"ttyTrovenix9"_s;
    } else if (situation == u"held") {
        QVERIFY(otherOpener.open(name, 9600));
    }
    SettingsText settings = rig.switchedOn();
    // With no name stored the launcher takes its default.
    if (situation == u"default") {
        name = u"COM1"_s;
    } else {
        settings.set("RS232Port", name.toLocal8Bit());
    }
    rig.writeSettings(settings.set("CR", 1).set("SendBefore", 1).set("SendAfter", 1).commands("SendBefore", {"ON"}));
    rig.startUp();

    QCOMPARE(rig.prompts.shown.size(), 1);
    const Prompts::Prompt warning = rig.prompts.shown.first();
    QCOMPARE(warning.text.section(u'\n', 0, 0), u"Nie udało się nawiązać połączenia na porcie "_s + name);
    QCOMPARE(warning.text.section(u'\n', 1), reason);
    QCOMPARE(warning.caption, u"Trovenix"_s);
    QCOMPARE(warning.icon, Prompts::Icon::Warning);
    QCOMPARE(warning.buttons, Prompts::Buttons::Ok);
    QCOMPARE(rig.sleeper.waits, QList<int>({50}));
    QVERIFY(!rig.port.isOpen());
    QCOMPARE(rig.receiver.received(), QByteArray());
}

void TestReceiverExchange::openFailureReasonComesFromThePort()
{
    LauncherHarness h;
    h.port.failureReason = u"Port jest zajęty przez program „gpsd”."_s;
    h.writeSettings(SettingsText().section("Settings").set("RS232Connect", 1).set("RS232Port", "ttyUSB0"));
    h.create().FormCreate();
    QCOMPARE(h.prompts.shown.size(), 1);
    QCOMPARE(h.prompts.shown.first().text,
             u"Nie udało się nawiązać połączenia na porcie ttyUSB0\nPort jest zajęty przez program „gpsd”."_s);
}

void TestReceiverExchange::receiverPulledOutMidList()
{
    Rig rig;
    rig.writeSettings(rig.receiverSettings().set("CR", 1).set("SendBefore", 1).commands("SendBefore", {"A", "B", "C"}));
    rig.receiver.setTerminator("\r");
    rig.receiver.setDefaultAnswer(PtyReceiver::ok());
    rig.receiver.closeAfterCommands(2);
    rig.startUp();

    QCOMPARE(rig.receiver.commands(), QList<QByteArray>({"A", "B"}));
    QCOMPARE(rig.tray.balloons.size(), 2);
    QCOMPARE(rig.tray.balloons.at(0).text, SwitchedOn);
    const FakeTrayIcon::Balloon warning = rig.tray.balloons.at(1);
    QCOMPARE(warning.title, u"Trovenix"_s);
    QVERIFY2(warning.text.startsWith(u"Błąd portu "_s + rig.receiver.slavePath() + u": "_s), qPrintable(warning.text));
    QCOMPARE(warning.icon, TrayIcon::BalloonIcon::Warning);
    QVERIFY(!rig.port.isOpen());
    QVERIFY(rig.prompts.shown.isEmpty());
}

void TestReceiverExchange::startUpGoesOnWithoutReceiver_data()
{
    QTest::addColumn<bool>("connect");
    QTest::newRow("not connecting") << false;
    QTest::newRow("port held by another opener") << true;
}

void TestReceiverExchange::startUpGoesOnWithoutReceiver()
{
    QFETCH(bool, connect);
    Rig rig;
    SerialReceiverPort otherOpener;
    QVERIFY(otherOpener.open(rig.receiver.slavePath(), 9600));
    rig.connect = connect;
    rig.writeSettings(rig.receiverSettings()
                          .set("CR", 1)
                          .set("SendBefore", 1)
                          .set("SendAfter", 1)
                          .set("StartApplication", 1)
                          .commands("SendBefore", {"ON"})
                          .commands("SendAfter", {"OFF"})
                          .programs({{"Mapa", "/opt/mapa/mapa"}}));
    TMain& window = rig.startUp();
    // The mode decision was reached: the one program was started.
    QCOMPARE(rig.shell.calls.size(), 1);
    QCOMPARE(rig.prompts.shown.size(), connect ? 1 : 0);
    window.FormClose();

    const QStringList opened = {u"open "_s + rig.receiver.slavePath()};
    QCOMPARE(rig.port.calls, connect ? opened : QStringList());
    QCOMPARE(rig.receiver.received(), QByteArray());
    QVERIFY(rig.tray.balloons.isEmpty());
    QVERIFY(rig.settings().contains("[Window 1024x768]"));
}

void TestReceiverExchange::pulledOutInCloseSequenceStillSavesGeometry()
{
    Rig rig;
    rig.writeSettings(rig.receiverSettings()
                          .set("CR", 1)
                          .set("SendBefore", 1)
                          .set("SendAfter", 1)
                          .commands("SendBefore", {"ON"})
                          .commands("SendAfter", {"OFF0", "OFF1", "OFF2"}));
    rig.receiver.setTerminator("\r");
    rig.receiver.setDefaultAnswer(PtyReceiver::ok());
    rig.receiver.closeAfterCommands(3);
    TMain& window = rig.startUp();
    QCOMPARE(balloonTexts(rig.tray), QStringList({SwitchedOn}));
    QVERIFY(rig.port.isOpen());

    QSignalSpy quit(&window, &TMain::quitRequested);
    window.FormClose();

    QCOMPARE(rig.receiver.commands(), QList<QByteArray>({"ON", "OFF0", "OFF1"}));
    QCOMPARE(rig.tray.balloons.size(), 3);
    QCOMPARE(rig.tray.balloons.at(1).text, SwitchedOff);
    QCOMPARE(rig.tray.balloons.at(2).icon, TrayIcon::BalloonIcon::Warning);
    QVERIFY(!rig.port.isOpen());
    QVERIFY(rig.prompts.shown.isEmpty());
    QVERIFY(rig.settings().contains("[Window 1024x768]"));
    QCOMPARE(quit.size(), 1);
}

void TestReceiverExchange::lostLineOpenedAgainBeforeSwitchingOff_data()
{
    QTest::addColumn<bool>("comesBack");
    QTest::addColumn<bool>("hangUpSeen");
    QTest::newRow("comes back") << true << true;
    QTest::newRow("never comes back") << false << true;
    // A line that tells nothing is found out by its first write.
    QTest::newRow("comes back, found out by the first write") << true << false;
}

void TestReceiverExchange::lostLineOpenedAgainBeforeSwitchingOff()
{
    QFETCH(bool, comesBack);
    QFETCH(bool, hangUpSeen);
    // The port stored as a stable link to the line of the moment; no event loop runs, so only the
    // line itself can tell that it hung up.
    LauncherHarness h;
    const QString link = h.folder() + u"gps"_s;
    auto first = std::make_unique<PtyReceiver>();
    QVERIFY(QFile::link(first->slavePath(), link));
    h.writeSettings(SettingsText()
                        .section("Settings")
                        .set("RS232Port", link.toLocal8Bit())
                        .set("CR", 1)
                        .set("SendAfter", 1)
                        .commands("SendAfter", {"OFF"}));
    SettingsFile settings;
    settings.open(h.settingsPath());
    SerialReceiverPort line;
    h.port.passTo(line);
    Launcher::ReceiverSession session(settings,
                                      hangUpSeen ? static_cast<ReceiverPort&>(line) : h.port,
                                      h.sleeper,
                                      h.blockingSleeper,
                                      h.tray,
                                      h.prompts);
    session.connect();
    QVERIFY(line.isOpen());

    first.reset();
    QVERIFY(QFile::remove(link));
    PtyReceiver second;
    second.setTerminator("\r");
    second.start();
    int retries = 0;
    h.sleeper.onSleep = [&](int) {
        if (++retries == 5 && comesBack) {
            QFile::link(second.slavePath(), link);
        }
    };
    h.sleeper.waits.clear();
    QVERIFY(session.isDue(CommandList::After));
    session.send(CommandList::After);
    session.disconnect();

    if (comesBack) {
        QVERIFY(second.waitForCommands(1, 5000));
        QCOMPARE(second.received(), QByteArray("OFF\r"));
        QCOMPARE(h.sleeper.waits, QList<int>({100, 100, 100, 100, 100, 50, 100}));
        QVERIFY(h.tray.balloons.isEmpty());
    } else {
        QCOMPARE(h.sleeper.waits, QList<int>(30, 100));
        QCOMPARE(h.tray.balloons.size(), 1);
        QCOMPARE(h.tray.balloons.first().text, u"Błąd portu "_s + link + u": urządzenie odłączone"_s);
        QCOMPARE(h.tray.balloons.first().icon, TrayIcon::BalloonIcon::Warning);
        QCOMPARE(second.received(), QByteArray());
    }
    QVERIFY(!line.isOpen());
}

QTEST_MAIN(TestReceiverExchange)
#include "TestReceiverExchange.moc"
