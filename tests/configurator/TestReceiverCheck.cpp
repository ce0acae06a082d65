#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableWidget>

#include "configurator/ConfiguratorFixture.h"
#include "configurator/TReceiverCheck.h"
#include "support/PtyReceiver.h"
#include "support/SettingsText.h"

using namespace Qt::StringLiterals;
using Stage = Configurator::ReceiverCheck::Stage;

// The receiver check run from the configurator's window against a pseudo-terminal receiver.
class TestReceiverCheck final : public QObject
{
    Q_OBJECT

private slots:
    void runsTheExchangeAsItStandsInTheWindow();
    void showsWhyThePortDidNotOpen_data();
    void showsWhyThePortDidNotOpen();
    void showsAnAdapterPulledOut_data();
    void showsAnAdapterPulledOut();
    void keepsAFloodBounded();
};

namespace {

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

    explicit Check(const QByteArray& ini)
        : stored(ini)
    {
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
    QString sentences() const { return window->findChild<QLabel*>(u"Sentences"_s)->text(); }
    QPushButton* closeButton() const { return window->findChild<QPushButton*>(u"Close"_s); }

    // The window is gone, the port closed, the file untouched and the configurator still open.
    void verifyClosedCleanly() const
    {
        QTRY_VERIFY(!window);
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
    QTRY_COMPARE(receiver.received(), QByteArray("$PMTK101\r\nAT+CGPS=1\r\n$PMTK000*33\r\n"));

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
    QTRY_COMPARE(receiver.received(), QByteArray("$PMTK101\r\nAT+CGPS=1\r\n$PMTK000*33\r\nAT+TEST\r\nAT+CGPS=0\r\n"));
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
    Check c(settings(port, {"AT+ON"}, {"AT+OFF"}));
    c.open();
    QTRY_COMPARE(c.window->stage(), Stage::Ended);
    const QString log = c.log();
    for (const QString& line : std::as_const(lines)) {
        QVERIFY2(log.contains(line), qPrintable(log));
    }
    QVERIFY(!c.window->findChild<QLineEdit*>(u"Command"_s)->isEnabled());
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
                                     << QList<QByteArray> {"AT+A", "AT+B"};
}

void TestReceiverCheck::showsAnAdapterPulledOut()
{
    QFETCH(QByteArrayList, before);
    QFETCH(QByteArray, typed);
    QFETCH(QList<QByteArray>, sent);

    PtyReceiver receiver;
    receiver.setTerminator("\r\n");
    receiver.setDefaultAnswer(PtyReceiver::ok());
    // The second command pulls the receiver out.
    receiver.closeAfterCommands(2);
    receiver.start();
    Check c(settings(receiver.slavePath(), before, {"AT+OFF"}));
    c.open();
    if (!typed.isEmpty()) {
        QTRY_COMPARE(c.window->stage(), Stage::Listening);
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

void TestReceiverCheck::keepsAFloodBounded()
{
    const QByteArray flood = PtyReceiver::nmea(300 * 1024);
    PtyReceiver receiver;
    receiver.setTerminator("\r\n");
    receiver.setDefaultAnswer(PtyReceiver::text(flood));
    receiver.start();
    Check c(settings(receiver.slavePath(), {"AT+STREAM"}, {}));
    c.open();
    const QString all = u"Zdania NMEA z poprawną sumą kontrolną: %1, z błędną: 0"_s.arg(flood.count("\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(c.sentences(), all, 30000);
    QVERIFY(c.window->findChild<QPlainTextEdit*>(u"Log"_s)->blockCount() <= 2000);
    QVERIFY(c.log().contains(u"pominięto wierszy"_s));
    QTest::mouseClick(c.closeButton(), Qt::LeftButton);
    c.verifyClosedCleanly();
}

QTEST_MAIN(TestReceiverCheck)
#include "TestReceiverCheck.moc"
