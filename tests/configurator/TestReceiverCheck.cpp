#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableWidget>
#include <QTextBlock>

#include "configurator/ConfiguratorFixture.h"
#include "configurator/TReceiverCheck.h"
#include "receiver/CommandForm.h"
#include "support/PtyReceiver.h"
#include "support/SettingsText.h"
#include "support/StandInReceiver.h"

using namespace Qt::StringLiterals;
using Stage = Configurator::ReceiverCheck::Stage;

Q_DECLARE_METATYPE(StandIn)

// The receiver check run from the configurator's window against a pseudo-terminal receiver.
class TestReceiverCheck final : public QObject
{
    Q_OBJECT

private slots:
    void runsTheExchangeAsItStandsInTheWindow();
    void readsTheStoredSpeedAsTheLauncher_data();
    void readsTheStoredSpeedAsTheLauncher();
    void showsWhyThePortDidNotOpen_data();
    void showsWhyThePortDidNotOpen();
    void showsAnAdapterPulledOut_data();
    void showsAnAdapterPulledOut();
    void keepsAFloodBounded_data();
    void keepsAFloodBounded();
    void understandsEachFamily_data();
    void understandsEachFamily();
    void asksWhoTheReceiverIs_data();
    void asksWhoTheReceiverIs();
    void putsCatalogueCommandsIntoTheLists_data();
    void putsCatalogueCommandsIntoTheLists();
    void staysLiveWhileAWriteWaits();
    void logFollowsTheNewestEntry();
    void warnsOfACommandThePortCannotUndo();
};

namespace {

// What the check asks every receiver it does not yet know, as the makers write it: u-blox's MON-VER
// poll (ANTARIS 4 System Integration Manual, 4.4.3.4; ZED-F9P Interface Description R04, 5.13.13) and
// MediaTek's PMTK605 (GlobalTop PMTK command packet Rev.A08, 605).
const QByteArray MonVerPoll = QByteArray::fromHex("b5620a0400000e34");
const QByteArray ReleaseQuery = "$PMTK605*31\r\n";

// The wire with the identity queries taken out.
QByteArray withoutQueries(QByteArray wire)
{
    return wire.replace(MonVerPoll, {}).replace(ReleaseQuery, {}).replace("AT+CGMM\r\n", {});
}

QByteArray settings(const QString& port, const QByteArrayList& before, const QByteArrayList& after)
{
    return SettingsText()
        .section("Settings")
        .set("RS232Connect", 1)
        .set("RS232Port", port.toUtf8())
        .set("RS232BaudRate", 9600)
        .set("CR", 1)
        .set("LF", 1)
        .set("SendBefore", !before.isEmpty())
        .set("StartApplication", 0)
        .set("Interval", 5)
        .set("SendAfter", !after.isEmpty())
        .commands("SendBefore", before)
        .commands("SendAfter", after);
}

// The configurator on a settings file, its check window opened with the button.
struct Check
{
    ConfiguratorFixture f;
    QByteArray stored;
    QPointer<Configurator::TReceiverCheck> window;

    explicit Check(const QByteArray& ini, const QStringList& systemPorts = {u"COM1"_s, u"COM3"_s})
        : stored(ini)
    {
        f.ports.list = systemPorts;
        f.writeSettings(ini);
        f.open();
    }

    void open()
    {
        auto* button = f.find<QPushButton>("CheckReceiver");
        QVERIFY(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        window = f.window->findChild<Configurator::TReceiverCheck*>();
        QVERIFY(window);
        QVERIFY(window->isModal());
    }

    QString log() const { return window->findChild<QPlainTextEdit*>(u"Log"_s)->toPlainText(); }
    QString label(const QString& name) const { return window->findChild<QLabel*>(name)->text(); }
    QString sentences() const { return label(u"Sentences"_s); }
    QPushButton* button(const QString& name) const { return window->findChild<QPushButton*>(name); }
    QPushButton* closeButton() const { return button(u"Close"_s); }

    // The window is gone, the port closed, the file untouched and the configurator still open.
    void verifyClosedCleanly() const
    {
        // An answered switch-off command is followed by the launcher's pause.
        QTRY_VERIFY_WITH_TIMEOUT(!window, 10000);
        QVERIFY(!f.receiverPort.isOpen());
        QCOMPARE(f.settings(), stored);
        QCOMPARE(f.ended->count(), 0);
        QVERIFY(f.window->isVisible());
    }
};

} // namespace

void TestReceiverCheck::runsTheExchangeAsItStandsInTheWindow()
{
    PtyReceiver receiver;
    QVERIFY2(receiver.isValid(), qPrintable(receiver.errorText()));
    receiver.setTerminator("\r\n");
    receiver.setScript({
        PtyReceiver::ok(),
        PtyReceiver::text("ERROR\r\n"),
        PtyReceiver::text("OK\r\n" + PtyReceiver::nmea(186) + "$GPGGA,1*00\r\n"),
        // AT+CGMM, answered as in Nordic's nRF9160 AT Commands, +CGMM set command.
        PtyReceiver::text("nRF9160-SICA\r\nOK\r\n"),
        PtyReceiver::text("ok\r\n"),
        PtyReceiver::ok(),
    });
    receiver.start();
    Check c(settings(receiver.slavePath(), {"$PMTK101", "AT+CGPS=1"}, {"AT+CGPS=0", "AT+CFUN=0"}));

    // Added in the window and not saved: the check sends it all the same.
    auto* text = c.f.find<QLineEdit>("SendBeforeText");
    text->setText(u"$PMTK000*33"_s);
    QTest::keyClick(text, Qt::Key_Return);
    QCOMPARE(c.f.find<QTableWidget>("SendBeforeCommands")->rowCount(), 3);
    c.open();
    QTRY_COMPARE(c.window->stage(), Stage::Listening);
    // An AT command was answered: the modem is asked its model, and only that.
    QTRY_COMPARE(receiver.received(), QByteArray("$PMTK101\r\nAT+CGPS=1\r\n$PMTK000*33\r\nAT+CGMM\r\n"));
    QTRY_COMPARE(c.label(u"Recognition"_s), u"Rozpoznany odbiornik: modem z GPS nRF9160-SICA"_s);

    QTRY_COMPARE(c.sentences(), u"Zdania NMEA z poprawną sumą kontrolną: 3, z błędną: 1"_s);
    const QString log = c.log();
    QVERIFY2(log.contains(u"Polecenie „$PMTK101” nie ma sumy kontrolnej: powinno kończyć się na „*32”."_s),
             qPrintable(log));
    QVERIFY(log.contains(u"Polecenie „$PMTK000*33” ma błędną sumę kontrolną „*33”: prawidłowa to „*32”."_s));
    QVERIFY(log.contains(u"← ERROR"_s));
    QVERIFY(log.contains(u"← $GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A"_s));
    // Answered: the first and the third command, as the launcher would announce them.
    QCOMPARE(log.count(u"Odbiornik GPS został włączony."_s), 2);
    // The stored command is never mended.
    QCOMPARE(c.f.find<QTableWidget>("SendBeforeCommands")->item(0, 0)->text(), u"$PMTK101"_s);

    auto* command = c.window->findChild<QLineEdit*>(u"Command"_s);
    QVERIFY(command->isEnabled());
    QTest::keyClicks(command, u"AT+TEST"_s);
    QTest::keyClick(command, Qt::Key_Return);
    QTRY_VERIFY(c.log().contains(u"← ok"_s));
    QCOMPARE(receiver.commands().constLast(), QByteArray("AT+TEST"));

    // Escape sends the after-list; its first command is answered, and in the pause after it a
    // second close ends the check at once.
    QTest::keyClick(c.window, Qt::Key_Escape);
    QTRY_VERIFY(c.log().contains(u"Odbiornik GPS został wyłączony."_s));
    QCOMPARE(c.window->stage(), Stage::SendingAfter);
    QVERIFY(c.window->isVisible());
    QTest::mouseClick(c.closeButton(), Qt::LeftButton);
    c.verifyClosedCleanly();
    QTRY_COMPARE(receiver.received(),
                 QByteArray("$PMTK101\r\nAT+CGPS=1\r\n$PMTK000*33\r\nAT+CGMM\r\nAT+TEST\r\nAT+CGPS=0\r\n"));
}

void TestReceiverCheck::readsTheStoredSpeedAsTheLauncher_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("line");
    QTest::newRow("$ hexadecimal") << QByteArray("$12C0") << u"4800 b/s"_s;
    QTest::newRow("0x hexadecimal") << QByteArray("0x12C0") << u"4800 b/s"_s;
    QTest::newRow("a rate the list does not hold") << QByteArray("460800") << u"460800 b/s"_s;
}

void TestReceiverCheck::readsTheStoredSpeedAsTheLauncher()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, line);
    PtyReceiver receiver;
    QVERIFY2(receiver.isValid(), qPrintable(receiver.errorText()));
    receiver.start();
    QByteArray ini = settings(receiver.slavePath(), {}, {});
    ini.replace("RS232BaudRate=9600", "RS232BaudRate=" + stored);
    Check c(ini);
    // A number the file's rule reads is no fault to report at load.
    QVERIFY(c.f.prompts.shown.isEmpty());
    c.open();
    QTRY_COMPARE(c.window->stage(), Stage::Listening);
    QStringList texts;
    for (const QLabel* label : c.window->findChildren<QLabel*>()) {
        texts.append(label->text());
    }
    QVERIFY2(texts.join(u'\n').contains(u", "_s + line + u","_s), qPrintable(texts.join(u'\n')));
    QTest::keyClick(c.window, Qt::Key_Escape);
    c.verifyClosedCleanly();
}

void TestReceiverCheck::showsWhyThePortDidNotOpen_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("held");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("no such device") << u"/dev/ttyTrovenixNone"_s << false
                                    << QStringList {
                                           u"Nie udało się nawiązać połączenia na porcie /dev/ttyTrovenixNone"_s,
                                           u"Nie ma takiego urządzenia: odbiornik jest odłączony albo port ma "
                                           u"inną nazwę."_s};
    QTest::newRow("no port chosen") << u""_s << false << QStringList {u"Nie wybrano portu."_s};
    // Who holds a pseudo-terminal cannot be seen: the first line stands alone, as at the launcher.
    QTest::newRow("held by another program")
        << QString() << true << QStringList {u"Nie udało się nawiązać połączenia na porcie /dev/pts/"_s};
}

void TestReceiverCheck::showsWhyThePortDidNotOpen()
{
    QFETCH(QString, port);
    QFETCH(bool, held);
    QFETCH(QStringList, lines);

    PtyReceiver receiver;
    SerialReceiverPort holder;
    if (held) {
        port = receiver.slavePath();
        QVERIFY(holder.open(port, 9600));
    }
    // Without a port: a fresh folder on a system that lists no serial port.
    Check c(port.isEmpty() ? QByteArray() : settings(port, {"AT+ON"}, {"AT+OFF"}),
            port.isEmpty() ? QStringList() : QStringList {u"COM1"_s, u"COM3"_s});
    c.open();
    QTRY_COMPARE(c.window->stage(), Stage::Ended);
    const QString log = c.log();
    for (const QString& line : std::as_const(lines)) {
        QVERIFY2(log.contains(line), qPrintable(log));
    }
    QVERIFY(!c.window->findChild<QLineEdit*>(u"Command"_s)->isEnabled());
    // What never opened is not told closed.
    QVERIFY2(!log.contains(u"Port zamknięty."_s), qPrintable(log));
    if (port.isEmpty()) {
        // Nothing is tried without a name.
        QVERIFY2(!log.contains(u"Nie udało się"_s), qPrintable(log));
        QCOMPARE(c.label(u"Line"_s), u"Nie wybrano portu."_s);
    }
    QTest::mouseClick(c.closeButton(), Qt::LeftButton);
    c.verifyClosedCleanly();
    QCOMPARE(receiver.received(), QByteArray());
}

void TestReceiverCheck::showsAnAdapterPulledOut_data()
{
    QTest::addColumn<QByteArrayList>("before");
    QTest::addColumn<QByteArray>("typed");
    QTest::addColumn<QList<QByteArray>>("sent");

    QTest::newRow("during the list") << QByteArrayList {"AT+A", "AT+B", "AT+C"} << QByteArray()
                                     << QList<QByteArray> {"AT+A", "AT+B"};
    QTest::newRow("while listening") << QByteArrayList {"AT+A"} << QByteArray("AT+B")
                                     << QList<QByteArray> {"AT+A", "AT+CGMM", "AT+B"};
}

void TestReceiverCheck::showsAnAdapterPulledOut()
{
    QFETCH(QByteArrayList, before);
    QFETCH(QByteArray, typed);
    QFETCH(QList<QByteArray>, sent);

    PtyReceiver receiver;
    receiver.setTerminator("\r\n");
    receiver.setDefaultAnswer(PtyReceiver::ok());
    // The last command pulls the receiver out.
    receiver.closeAfterCommands(int(sent.size()));
    receiver.start();
    Check c(settings(receiver.slavePath(), before, {"AT+OFF"}));
    c.open();
    if (!typed.isEmpty()) {
        QTRY_COMPARE(c.window->stage(), Stage::Listening);
        QTRY_COMPARE(receiver.commands().size(), sent.size() - 1);
        auto* command = c.window->findChild<QLineEdit*>(u"Command"_s);
        QTest::keyClicks(command, QString::fromLatin1(typed));
        QTest::keyClick(command, Qt::Key_Return);
    }
    QTRY_COMPARE(c.window->stage(), Stage::Ended);
    QVERIFY2(c.log().contains(u"Błąd portu "_s + receiver.slavePath() + u": "_s), qPrintable(c.log()));
    QVERIFY(!c.f.receiverPort.isOpen());
    // Closing now sends nothing more.
    QTest::keyClick(c.window, Qt::Key_Escape);
    c.verifyClosedCleanly();
    QCOMPARE(receiver.commands(), sent);
}

void TestReceiverCheck::keepsAFloodBounded_data()
{
    QTest::addColumn<QByteArray>("flood");
    QTest::addColumn<int>("sentences");
    QTest::addColumn<QString>("family");

    QByteArray text = PtyReceiver::nmea(300 * 1024);
    text.truncate(text.lastIndexOf("\r\n") + 2);
    QTest::newRow("sentences") << text << int(text.count("\r\n")) << u"Rozpoznany odbiornik: nieznany"_s;
    QByteArray frames;
    while (frames.size() < 300 * 1024) {
        frames += standInOutput(StandIn::UbloxBinary).join();
    }
    QTest::newRow("UBX frames") << frames << 0 << u"Rozpoznany odbiornik: u-blox"_s;
}

void TestReceiverCheck::keepsAFloodBounded()
{
    QFETCH(QByteArray, flood);
    QFETCH(int, sentences);
    QFETCH(QString, family);

    PtyReceiver receiver;
    receiver.setTerminator("\r\n");
    receiver.setScript({PtyReceiver::text(flood)});
    receiver.start();
    Check c(settings(receiver.slavePath(), {"AT+STREAM"}, {}));
    c.open();
    // All of it has come once the line falls silent.
    QTRY_VERIFY_WITH_TIMEOUT(c.label(u"Rate"_s).startsWith(u"Brak danych od"_s), 30000);
    QCOMPARE(c.sentences(), u"Zdania NMEA z poprawną sumą kontrolną: %1, z błędną: 0"_s.arg(sentences));
    QCOMPARE(c.label(u"Recognition"_s), family);
    QVERIFY(c.window->findChild<QPlainTextEdit*>(u"Log"_s)->blockCount() <= 2000);
    const QString log = c.log();
    QVERIFY(log.contains(u"pominięto wierszy"_s));
    // Binary frames are shown framed, named and in hexadecimal, never as text.
    static const QRegularExpression received(u" ← (.*)$"_s, QRegularExpression::MultilineOption);
    static const QRegularExpression readable(
        u"^(\\$[ -~]*|((UBX [A-Z0-9 -]+( \\([A-Z0-9 -]+\\))?|SiRF MID \\d+): )?[0-9A-F]{2}( [0-9A-F]{2})*( …)?)$"_s);
    for (const QRegularExpressionMatch& line : received.globalMatch(log)) {
        QVERIFY2(readable.match(line.captured(1)).hasMatch(), qPrintable(line.captured(1)));
    }
    QTest::mouseClick(c.closeButton(), Qt::LeftButton);
    c.verifyClosedCleanly();
}

void TestReceiverCheck::understandsEachFamily_data()
{
    QTest::addColumn<StandIn>("standIn");
    QTest::addColumn<QByteArrayList>("before");
    QTest::addColumn<QByteArrayList>("after");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QStringList>("told");
    // Empty where the recording's state changes as it is played.
    QTest::addColumn<QString>("fix");
    QTest::addColumn<QString>("satellites");
    QTest::addColumn<QString>("position");
    // Empty: the receiver is not switched off while the window is open.
    QTest::addColumn<QString>("proof");
    QTest::addColumn<bool>("switchOnAgain");

    QTest::newRow("u-blox banner, CFG acknowledged, GNSS stopped and started")
        << StandIn::UbloxBanner << QByteArrayList {"!UBX CFG-RST 00 00 09 00", "!UBX CFG-MSG F0 00 01"}
        << QByteArrayList {"!UBX CFG-RST 00 00 08 00"} << u"Rozpoznany odbiornik: u-blox"_s
        << QStringList {u"← $GPTXT,01,01,02,u-blox ag - www.u-blox.com*50"_s,
                        u"← UBX ACK-ACK (CFG-MSG): B5 62 05 01 02 00 06 01 0F 38"_s,
                        u"✔ UBX CFG-MSG: przyjęte (odpowiedź na „!UBX CFG-MSG F0 00 01”)"_s}
        << QString() << QString() << QString() << u"Odbiornik ucichł "_s << true;
    QTest::newRow("u-blox binary output, a switch-off it ignores")
        << StandIn::UbloxBinary << QByteArrayList {} << QByteArrayList {"$PMTK161,0*28"}
        << u"Rozpoznany odbiornik: u-blox"_s
        << QStringList {u"← UBX NAV-SOL: B5 62 01 06 34 00"_s}
        // A time-only solution (the recording's NAV-SOL gpsFix 5): a timing receiver, no position.
        << u"tylko czas"_s << QString() << u"brak"_s << u"Odbiornik nadal nadaje: "_s << false;
    QTest::newRow("MediaTek standby") << StandIn::MediaTek << QByteArrayList {"$PMTK000*32"}
                                      << QByteArrayList {"$PMTK161,0*28"}
                                      << u"Rozpoznany odbiornik: MediaTek Fastrax IT500, AXN_1.30"_s
                                      << QStringList {u"✔ PMTK000: wykonane (odpowiedź na „$PMTK000*32”)"_s,
                                                      u"✘ PMTK604: nieobsługiwane"_s,
                                                      u"✔ PMTK161: wykonane (odpowiedź na „$PMTK161,0*28”)"_s}
                                      << u"2D"_s << u"używane: 4, widoczne: 10"_s << u"10:21:"_s
                                      << u"Odbiornik ucichł "_s << false;
    QTest::newRow("modem") << StandIn::Modem << QByteArrayList {"AT+CGPS=1"} << QByteArrayList {"AT+CGPS=0"}
                           << u"Rozpoznany odbiornik: modem z GPS nRF9160-SICA"_s
                           << QStringList {u"← OK"_s, u"✔ OK (odpowiedź na „AT+CGPS=1”)"_s} << u"nie wiadomo"_s
                           << u"używane: ?, widoczne: ?"_s << u"brak"_s << QString() << false;
}

void TestReceiverCheck::understandsEachFamily()
{
    QFETCH(StandIn, standIn);
    QFETCH(QByteArrayList, before);
    QFETCH(QByteArrayList, after);
    QFETCH(QString, family);
    QFETCH(QStringList, told);
    QFETCH(QString, fix);
    QFETCH(QString, satellites);
    QFETCH(QString, position);
    QFETCH(QString, proof);
    QFETCH(bool, switchOnAgain);

    PtyReceiver receiver;
    playStandIn(receiver, standIn);
    receiver.start();
    Check c(settings(receiver.slavePath(), before, after));
    c.open();
    QTRY_COMPARE_WITH_TIMEOUT(c.label(u"Recognition"_s), family, 10000);
    QTRY_COMPARE(c.window->stage(), Stage::Listening);
    if (!fix.isEmpty()) {
        QTRY_COMPARE(c.label(u"Fix"_s), fix);
    }
    if (!satellites.isEmpty()) {
        QTRY_COMPARE(c.label(u"Satellites"_s), satellites);
    }
    if (!position.isEmpty()) {
        QTRY_VERIFY2(c.label(u"LastPosition"_s).startsWith(position), qPrintable(c.label(u"LastPosition"_s)));
    }
    // The switch-off proven, and its list then counts as sent.
    int afterLists = 1;
    if (!proof.isEmpty()) {
        QTest::mouseClick(c.button(u"SwitchOff"_s), Qt::LeftButton);
        QTRY_VERIFY2_WITH_TIMEOUT(c.label(u"Proof"_s).startsWith(proof), qPrintable(c.label(u"Proof"_s)), 15000);
        if (switchOnAgain) {
            QTest::mouseClick(c.button(u"SwitchOn"_s), Qt::LeftButton);
            QTRY_COMPARE_WITH_TIMEOUT(c.label(u"Proof"_s), u"Odbiornik nadaje."_s, 10000);
            ++afterLists;
        }
    }
    for (const QString& line : std::as_const(told)) {
        QTRY_VERIFY2(c.log().contains(line), qPrintable(line + u"\n"_s + c.log()));
    }
    QTest::keyClick(c.window, Qt::Key_Escape);
    c.verifyClosedCleanly();
    const ReceiverCommand off = parseCommand(after.constFirst());
    const QByteArray wire = off.kind == ReceiverCommand::Kind::Bytes ? off.bytes : after.constFirst() + "\r\n";
    // The query may go out in one breath with a list: the wire is counted, not its pauses.
    QCOMPARE(withoutQueries(receiver.received()).count(wire), afterLists);
}

void TestReceiverCheck::asksWhoTheReceiverIs_data()
{
    QTest::addColumn<bool>("silent");
    QTest::addColumn<StandIn>("standIn");
    QTest::addColumn<QByteArrayList>("before");
    QTest::addColumn<QByteArrayList>("after");
    QTest::addColumn<QString>("recognition");
    QTest::addColumn<QStringList>("told");
    // Everything the receiver got: the lists and the queries, nothing else.
    QTest::addColumn<QByteArray>("wire");

    const QByteArray start = QByteArray::fromHex("b56206040400000009001776");
    const QByteArray stop = QByteArray::fromHex("b56206040400000008001674");
    QTest::newRow("u-blox answers MON-VER")
        << false << StandIn::UbloxZedF9p << QByteArrayList {"!UBX CFG-RST 00 00 09 00"}
        << QByteArrayList {"!UBX CFG-RST 00 00 08 00"}
        << u"Rozpoznany odbiornik: u-blox ZED-F9P, oprogramowanie HPG 1.11, protokół 27.10"_s
        << QStringList {u"→ !UBX MON-VER"_s, u"← UBX MON-VER: B5 62 0A 04 DC 00 45 58 54 20"_s}
        << start + MonVerPoll + stop;
    QTest::newRow("MediaTek answers PMTK605")
        << false << StandIn::MediaTek << QByteArrayList {"$PMTK000*32"} << QByteArrayList {}
        << u"Rozpoznany odbiornik: MediaTek Fastrax IT500, AXN_1.30"_s
        << QStringList {u"→ $PMTK605*31"_s, u"← $PMTK705,AXN_1.30,0145,Fastrax IT500,*67"_s}
        << "$PMTK000*32\r\n" + ReleaseQuery;
    QTest::newRow("modem answers AT+CGMM")
        << false << StandIn::Modem << QByteArrayList {"AT+CGPS=1"} << QByteArrayList {"AT+CGPS=0"}
        << u"Rozpoznany odbiornik: modem z GPS nRF9160-SICA"_s << QStringList {u"→ AT+CGMM"_s, u"← nRF9160-SICA"_s}
        << QByteArray("AT+CGPS=1\r\nAT+CGMM\r\nAT+CGPS=0\r\n");
    // It says nothing, so its family is not known: it is asked both ways after a short wait.
    QTest::newRow("a receiver that answers nothing")
        << true << StandIn::Modem << QByteArrayList {} << QByteArrayList {} << u"Rozpoznany odbiornik: nieznany"_s
        << QStringList {u"→ !UBX MON-VER"_s, u"→ $PMTK605*31"_s} << MonVerPoll + ReleaseQuery;
}

void TestReceiverCheck::asksWhoTheReceiverIs()
{
    QFETCH(bool, silent);
    QFETCH(StandIn, standIn);
    QFETCH(QByteArrayList, before);
    QFETCH(QByteArrayList, after);
    QFETCH(QString, recognition);
    QFETCH(QStringList, told);
    QFETCH(QByteArray, wire);

    PtyReceiver receiver;
    if (!silent) {
        playStandIn(receiver, standIn);
    }
    receiver.start();
    Check c(settings(receiver.slavePath(), before, after));
    c.open();
    for (const QString& line : std::as_const(told)) {
        QTRY_VERIFY2_WITH_TIMEOUT(c.log().contains(line), qPrintable(line + u"\n"_s + c.log()), 10000);
    }
    QTRY_COMPARE(c.label(u"Recognition"_s), recognition);
    QVERIFY(c.log().contains(u"Pytanie odbiornika o model i oprogramowanie; nie zmienia jego ustawień."_s));
    // What it said of itself is told once in the log; a receiver not recognised is not told of.
    QCOMPARE(c.log().count(recognition), silent ? 0 : 1);
    QTest::keyClick(c.window, Qt::Key_Escape);
    c.verifyClosedCleanly();
    QTRY_COMPARE(receiver.received(), wire);
}

void TestReceiverCheck::putsCatalogueCommandsIntoTheLists_data()
{
    QTest::addColumn<int>("storedAfter");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QByteArrayList>("before");
    QTest::addColumn<QByteArrayList>("after");
    QTest::addColumn<bool>("full");

    QTest::newRow("one command") << 0 << u"Zatrzymaj odbiór GNSS (CFG-RST) – po zamknięciu aplikacji"_s
                                 << QByteArrayList {"AT+ON"} << QByteArrayList {"!UBX CFG-RST 00 00 08 00"} << false;
    QByteArrayList full;
    for (int i = 0; i < 255; ++i) {
        full.append("AT+X" + QByteArray::number(i));
    }
    QTest::newRow("all, one list full") << 255 << u"Wszystkie polecenia: u-blox"_s
                                        << QByteArrayList {"AT+ON", "!HEX FF", "!WAIT 500", "!UBX CFG-RST 00 00 09 00"}
                                        << full << true;
}

void TestReceiverCheck::putsCatalogueCommandsIntoTheLists()
{
    QFETCH(int, storedAfter);
    QFETCH(QString, chosen);
    QFETCH(QByteArrayList, before);
    QFETCH(QByteArrayList, after);
    QFETCH(bool, full);

    PtyReceiver receiver;
    playStandIn(receiver, StandIn::UbloxBanner);
    receiver.start();
    QByteArrayList stored;
    for (int i = 0; i < storedAfter; ++i) {
        stored.append("AT+X" + QByteArray::number(i));
    }
    // The after-list is not sent: its box is unchecked.
    QByteArray ini = settings(receiver.slavePath(), {"AT+ON"}, stored).replace("SendAfter=1", "SendAfter=0");
    Check c(ini);
    c.open();
    QPushButton* catalogue = c.button(u"Catalogue"_s);
    QVERIFY(!catalogue->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(c.label(u"Recognition"_s), u"Rozpoznany odbiornik: u-blox"_s, 10000);
    QVERIFY(catalogue->isEnabled());
    QAction* action = nullptr;
    for (QAction* offered : catalogue->menu()->actions()) {
        action = offered->text() == chosen ? offered : action;
    }
    QVERIFY(action);
    action->trigger();

    auto commandsOf = [&](const char* list) {
        QByteArrayList commands;
        auto* table = c.f.find<QTableWidget>(list);
        for (int row = 0; row < table->rowCount(); ++row) {
            commands.append(table->item(row, 0)->text().toUtf8());
        }
        return commands;
    };
    QCOMPARE(commandsOf("SendBeforeCommands"), before);
    QCOMPARE(commandsOf("SendAfterCommands"), after);
    QCOMPARE(c.f.find<QCheckBox>("SendAfter")->isChecked(), !full);
    QCOMPARE(c.f.prompts.shown.size(), full ? 1 : 0);
    if (full) {
        QCOMPARE(c.f.prompts.shown.constFirst().text, u"Lista może zawierać najwyżej 255 pozycji."_s);
    } else {
        // What was put into the list is what the switch-off sends.
        QTRY_VERIFY(c.button(u"SwitchOff"_s)->isEnabled());
        QTest::mouseClick(c.button(u"SwitchOff"_s), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(c.label(u"Proof"_s).startsWith(u"Odbiornik ucichł "_s), 15000);
    }
    QTest::keyClick(c.window, Qt::Key_Escape);
    c.verifyClosedCleanly();
}

void TestReceiverCheck::staysLiveWhileAWriteWaits()
{
    // Nobody reads the line yet: a command longer than the line holds waits in its write.
    PtyReceiver receiver;
    receiver.setTerminator("\r\n");
    Check c(settings(receiver.slavePath(), {}, {}));
    c.open();
    QTRY_COMPARE(c.window->stage(), Stage::Listening);
    QTRY_VERIFY(c.label(u"Rate"_s).startsWith(u"Brak danych od "_s));
    auto* command = c.window->findChild<QLineEdit*>(u"Command"_s);
    command->setText(QString(30000, u'A'));
    QTest::keyClick(command, Qt::Key_Return);
    // The window keeps counting the silence while the write waits.
    for (int second = 0; second < 2; ++second) {
        const QString silence = c.label(u"Rate"_s);
        QTRY_VERIFY(c.label(u"Rate"_s) != silence);
    }
    QVERIFY(!c.log().contains(u"→ AAA"_s));
    receiver.start();
    QTRY_VERIFY(c.log().contains(u"→ AAA"_s));
    // Asked after a second of silence, before the long command.
    QCOMPARE(receiver.commands(), (QList<QByteArray> {MonVerPoll + ReleaseQuery.chopped(2), QByteArray(30000, 'A')}));
    QTest::keyClick(c.window, Qt::Key_Escape);
    c.verifyClosedCleanly();
}

void TestReceiverCheck::logFollowsTheNewestEntry()
{
    PtyReceiver receiver;
    receiver.setTerminator("\r\n");
    QByteArray lines = PtyReceiver::nmea(400 * 1024);
    lines.truncate(lines.lastIndexOf("\r\n") + 2);
    receiver.setScript({PtyReceiver::text(lines)});
    receiver.setDefaultAnswer(PtyReceiver::text("ok\r\n"));
    receiver.start();
    Check c(settings(receiver.slavePath(), {"AT+STREAM"}, {}));
    c.open();
    auto* log = c.window->findChild<QPlainTextEdit*>(u"Log"_s);
    QScrollBar* bar = log->verticalScrollBar();
    QTRY_VERIFY(log->blockCount() > 100);
    // The box loses height while it is full (the user makes the window smaller, a label beside it
    // grows): the newest entry stays in sight all the same.
    const int height = log->viewport()->height();
    c.window->resize(c.window->width(), c.window->height() - height / 2);
    QTRY_VERIFY(log->viewport()->height() < height);
    QTRY_VERIFY_WITH_TIMEOUT(c.label(u"Rate"_s).startsWith(u"Brak danych od"_s), 30000);
    QVERIFY(log->blockCount() > 1000);
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());

    // Scrolled back by the user, the log stays where it was while entries come in.
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    QTRY_VERIFY(bar->value() < bar->maximum());
    const auto topLine = [log] { return log->cursorForPosition(QPoint(0, 0)).block().text(); };
    const QString kept = topLine();
    auto* command = c.window->findChild<QLineEdit*>(u"Command"_s);
    // The queries went out while the stream came, and their "ok" came amid it, logged or among the
    // lines left out.
    QCOMPARE(receiver.commands().size(), 2);
    const qsizetype oks = c.log().count(u"← ok"_s);
    QTest::keyClicks(command, u"AT+ONE"_s);
    QTest::keyClick(command, Qt::Key_Return);
    QTRY_VERIFY(c.log().endsWith(u"← ok"_s) && c.log().count(u"← ok"_s) == oks + 1);
    QCOMPARE(topLine(), kept);
    QVERIFY(bar->value() < bar->maximum());
    // Ctrl+End in the log takes it to the end, and it follows again.
    log->setFocus();
    QTest::keyClick(log, Qt::Key_End, Qt::ControlModifier);
    QTRY_COMPARE(bar->value(), bar->maximum());
    QTest::keyClicks(command, u"AT+TWO"_s);
    QTest::keyClick(command, Qt::Key_Return);
    QTRY_COMPARE(receiver.commands().size(), 4);
    QTRY_VERIFY(c.log().endsWith(u"← ok"_s) && c.log().count(u"← ok"_s) == oks + 2);
    QCOMPARE(bar->value(), bar->maximum());
    QTest::keyClick(c.window, Qt::Key_Escape);
    c.verifyClosedCleanly();
}

void TestReceiverCheck::warnsOfACommandThePortCannotUndo()
{
    PtyReceiver receiver;
    receiver.setTerminator("\r\n");
    receiver.start();
    Check c(settings(receiver.slavePath(), {}, {"$PSRF117,16*0B"}));
    c.open();
    QTRY_COMPARE(c.window->stage(), Stage::Listening);
    // Nothing to switch it on with, and the grey button says why.
    QVERIFY(!c.button(u"SwitchOn"_s)->isEnabled());
    QCOMPARE(c.button(u"SwitchOn"_s)->toolTip(),
             u"Nie ma czego wysłać: lista poleceń przed uruchomieniem aplikacji jest pusta albo niezaznaczona."_s);
    QTest::mouseClick(c.button(u"SwitchOff"_s), Qt::LeftButton);
    QTRY_VERIFY2(c.log().contains(u"! Hibernacja (PSRF117): Przełącza odbiornik w hibernację; polecenie przez port go "
                                  u"nie obudzi, dopiero impuls na wyprowadzeniu ON_OFF."_s),
                 qPrintable(c.log()));
    QTest::keyClick(c.window, Qt::Key_Escape);
    c.verifyClosedCleanly();
    QCOMPARE(withoutQueries(receiver.received()), QByteArray("$PSRF117,16*0B\r\n"));
}

QTEST_MAIN(TestReceiverCheck)
#include "TestReceiverCheck.moc"
