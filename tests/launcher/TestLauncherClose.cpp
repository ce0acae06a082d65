#include <cstddef>

#include <QDir>
#include <QTest>

#include "desktopintegration/SystemTrayIcon.h"
#include "support/LauncherHarness.h"
#include "support/SettingsText.h"

using namespace Qt::StringLiterals;
using Answer = Prompts::Answer;

namespace {

enum class State { ChooserShown, ChooserHidden, TrayOnly, Watching, Closing };

// The chooser shown without rows.
SettingsText chooser()
{
    return SettingsText().section("Settings").set("StartApplication", 1).section("Application").set("Count", -1);
}

SettingsText trayOnly()
{
    return SettingsText().section("Settings").set("StartApplication", 0);
}

// The program at path started at once and watched.
SettingsText oneProgram(const QByteArray& path)
{
    return SettingsText().section("Settings").set("StartApplication", 1).programs({{"Mapa", path}});
}

// The geometry the launcher writes for a window that was never moved.
const QRect Untouched(0, 0, 240, 200);

} // namespace

class TestLauncherClose final : public QObject
{
    Q_OBJECT

private slots:
    void trayClick_data();
    void trayClick();
    void everyWayOfEnding_data();
    void everyWayOfEnding();
    void sendAfterOnlyWithAnOpenPort_data();
    void sendAfterOnlyWithAnOpenPort();
    void closeOrder();
    void endWarningStaysAWhile_data();
    void endWarningStaysAWhile();
    void endAskedDuringStartUp();
    void endAskedWhileSwitchingOn();
    void questionAnsweredAfterThePollClosed();
    void geometryTrayOnlyAtANewResolution();
    void geometryAfterAMoveAndAHide();
    void geometryAfterAResolutionChange();
    void geometryWhereThePlaceIsNotTold();
    void geometryUnderAFrame_data();
    void geometryUnderAFrame();
    void failedGeometryWrite();
    void systemTrayIcon();
};

void TestLauncherClose::trayClick_data()
{
    QTest::addColumn<State>("state");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("visibleAfter");
    QTest::addColumn<bool>("ends");

    QTest::newRow("choosing, shown: hides") << State::ChooserShown << Answer::Yes << false << false << false;
    QTest::newRow("choosing, hidden: shows") << State::ChooserHidden << Answer::Yes << false << true << false;
    QTest::newRow("tray-only, No") << State::TrayOnly << Answer::No << true << false << false;
    QTest::newRow("tray-only, Yes") << State::TrayOnly << Answer::Yes << true << false << true;
    QTest::newRow("watching, No") << State::Watching << Answer::No << true << false << false;
    QTest::newRow("watching, Yes") << State::Watching << Answer::Yes << true << false << true;
    QTest::newRow("closing: nothing") << State::Closing << Answer::Yes << false << false << true;
}

void TestLauncherClose::trayClick()
{
    QFETCH(State, state);
    QFETCH(Answer, answer);
    QFETCH(bool, asked);
    QFETCH(bool, visibleAfter);
    QFETCH(bool, ends);

    LauncherHarness h;
    if (state == State::Watching) {
        h.writeSettings(oneProgram("C:\\Nav\\navi.exe"));
        h.processes.running = QStringList({u"navi.exe"_s});
    } else {
        h.writeSettings(state == State::TrayOnly ? trayOnly() : chooser());
    }
    Launcher::TMain& main = h.start();
    if (state == State::ChooserHidden) {
        h.tray.hideMainWindow();
    } else if (state == State::Closing) {
        main.Zakocz1Click();
    }
    h.prompts.answers = {answer};
    const QByteArray before = h.settings();

    emit h.tray.clicked();

    QCOMPARE(h.prompts.shown.size(), asked ? 1 : 0);
    if (asked) {
        const Prompts::Prompt& prompt = h.prompts.shown.first();
        QCOMPARE(prompt.text, u"Czy chcesz wyłączyć GPS?"_s);
        QCOMPARE(prompt.caption, u"Trovenix"_s);
        QCOMPARE(prompt.icon, Prompts::Icon::Information);
        QCOMPARE(prompt.buttons, Prompts::Buttons::YesNo);
        QCOMPARE(prompt.defaultAnswer, Answer::Yes);
    }
    QCOMPARE(main.isVisible(), visibleAfter);
    QCOMPARE(h.ended(), ends ? 1 : 0);
    if (!ends) {
        QCOMPARE(h.settings(), before);
    }
}

void TestLauncherClose::everyWayOfEnding_data()
{
    QTest::addColumn<SettingsText>("settings");
    QTest::addColumn<std::function<void(LauncherHarness&)>>("end");

    const std::function<void(LauncherHarness&)> poll = [](LauncherHarness& h) { h.main->TimerTimer(); };
    QTest::newRow("the poll") << oneProgram("/nav/gone") << poll;
    QTest::newRow("tray Yes") << trayOnly() << std::function<void(LauncherHarness&)>([](LauncherHarness& h) {
        h.prompts.answers = {Answer::Yes};
        emit h.tray.clicked();
    });
    QTest::newRow("Zakończ") << chooser() << std::function<void(LauncherHarness&)>([](LauncherHarness& h) {
        emit h.tray.exitChosen();
    });
    QTest::newRow("the window's close box")
        << chooser() << std::function<void(LauncherHarness&)>([](LauncherHarness& h) { h.main->close(); });
    QTest::newRow("a signal") << trayOnly() << std::function<void(LauncherHarness&)>([](LauncherHarness& h) {
        h.main->requestEnd();
    });
    QTest::newRow("the session's end") << chooser() << std::function<void(LauncherHarness&)>([](LauncherHarness&) {
        // The session manager's request as the application passes it on; its argument is not looked at.
        const QMetaObject& application = QGuiApplication::staticMetaObject;
        const int index = application.indexOfSignal("commitDataRequest(QSessionManager&)");
        QVERIFY(index >= 0);
        alignas(std::max_align_t) char manager[64] = {};
        void* arguments[] = {nullptr, manager};
        QMetaObject::activate(qApp, &application, index - application.methodOffset(), arguments);
    });
}

void TestLauncherClose::everyWayOfEnding()
{
    QFETCH(SettingsText, settings);
    QFETCH(std::function<void(LauncherHarness&)>, end);

    LauncherHarness h;
    h.writeSettings(settings);
    Launcher::TMain& main = h.start();
    QTRY_COMPARE(main.frameGeometry(), QRect(0, 0, 240, 200));

    end(h);

    QCOMPARE(h.ended(), 1);
    QCOMPARE(h.settings(), settings.window(h.screen, Untouched).bytes());
}

void TestLauncherClose::sendAfterOnlyWithAnOpenPort_data()
{
    QTest::addColumn<bool>("portOpen");
    QTest::addColumn<SettingsText>("settings");
    QTest::addColumn<bool>("sent");

    const auto sendAfter = [](int on, const QByteArrayList& commands) {
        return SettingsText().section("Settings").set("SendAfter", on).commands("SendAfter", commands);
    };
    QTest::newRow("port open, list due") << true << sendAfter(1, {"OFF"}) << true;
    QTest::newRow("port closed") << false << sendAfter(1, {"OFF"}) << false;
    QTest::newRow("switch off") << true << sendAfter(0, {"OFF"}) << false;
    QTest::newRow("empty list") << true << sendAfter(1, {}) << false;
}

void TestLauncherClose::sendAfterOnlyWithAnOpenPort()
{
    QFETCH(bool, portOpen);
    QFETCH(SettingsText, settings);
    QFETCH(bool, sent);

    LauncherHarness h;
    h.writeSettings(settings);
    Launcher::TMain& main = h.start();
    h.port.opened = portOpen;
    main.Zakocz1Click();

    QCOMPARE(h.port.written, sent ? QList<QByteArray>({"OFF"}) : QList<QByteArray>());
    QVERIFY(!h.port.isOpen());
    QCOMPARE(h.ended(), 1);
}

void TestLauncherClose::closeOrder()
{
    LauncherHarness h;
    const QByteArray settings = SettingsText().section("Settings").set("SendAfter", 1).commands("SendAfter", {"OFF"});
    h.writeSettings(settings);
    Launcher::TMain& main = h.start();
    h.port.opened = true;
    QList<QByteArray> writtenAtClose;
    QByteArray fileAtClose;
    h.port.onClose = [&] {
        writtenAtClose = h.port.written;
        fileAtClose = h.settings();
        // Close requests that arrive while the sequence runs end nowhere.
        main.close();
        emit h.tray.exitChosen();
        emit h.tray.clicked();
    };

    main.close();
    main.close();

    QCOMPARE(writtenAtClose, QList<QByteArray>({"OFF"}));
    QCOMPARE(fileAtClose, settings);
    QCOMPARE(h.port.closes, 1);
    QCOMPARE(h.settings(), settings + SettingsText().window(h.screen, Untouched).bytes());
    QVERIFY(h.prompts.shown.isEmpty());
    QCOMPARE(h.ended(), 1);
}

void TestLauncherClose::endWarningStaysAWhile_data()
{
    QTest::addColumn<QString>("end");
    QTest::newRow("clicked") << u"click"_s;
    QTest::newRow("left alone") << u"time"_s;
    // A signal, or the session's end, waits for no balloon.
    QTest::newRow("signal meanwhile") << u"signal"_s;
}

void TestLauncherClose::endWarningStaysAWhile()
{
    QFETCH(QString, end);
    LauncherHarness h;
    h.writeSettings(SettingsText().section("Settings").set("SendAfter", 1).commands("SendAfter", {"OFF"}));
    Launcher::TMain& main = h.start();
    h.port.opened = true;
    // A receiver that sends on whatever it is told.
    h.port.reply = "$GPGSA,A,1,,,,,,,,,,,,,,,*1E\r\n";
    main.Zakocz1Click();

    QCOMPARE(h.port.written, QList<QByteArray>({"OFF"}));
    QVERIFY(!h.port.isOpen());
    QCOMPARE(h.tray.balloons.size(), 1);
    QCOMPARE(h.tray.balloons.first().icon, TrayIcon::BalloonIcon::Warning);
    QVERIFY(h.tray.balloons.first().text.contains(u"nadal nadaje"_s));
    QVERIFY(h.tray.balloons.first().text.contains(u"„Sprawdź odbiornik…”"_s));
    QCOMPARE(h.ended(), 0);
    if (end == u"click"_s) {
        emit h.tray.balloonClicked();
        QCOMPARE(h.ended(), 1);
    } else if (end == u"signal"_s) {
        h.main->requestEnd();
        QCOMPARE(h.ended(), 1);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(h.ended(), 1, 8000);
    }
    emit h.tray.balloonClicked();
    QCOMPARE(h.ended(), 1);
}

void TestLauncherClose::endAskedDuringStartUp()
{
    LauncherHarness h;
    h.writeSettings(SettingsText()
                        .section("Settings")
                        .set("StartApplication", 1)
                        .section("Application")
                        .set("Count", 1)
                        .set("Path[0]", "/nav/navi"));
    h.processes.running = QStringList({u"navi"_s});
    h.sleeper.onSleep = [&h](int) { h.main->requestEnd(); };
    h.start();

    // Start-up went to its end (the program started), then the close sequence ran.
    QCOMPARE(h.shell.calls.size(), 1);
    QCOMPARE(h.ended(), 1);
    QVERIFY(h.settings().contains("[Window 1024x768]"));
}

void TestLauncherClose::endAskedWhileSwitchingOn()
{
    LauncherHarness h;
    h.writeSettings(SettingsText()
                        .section("Settings")
                        .set("StartApplication", 1)
                        .set("RS232Connect", 1)
                        .set("RS232Port", "P")
                        .set("SendBefore", 1)
                        .set("SendAfter", 1)
                        .commands("SendBefore", {"ON1", "!WAIT 5000", "ON2"})
                        .commands("SendAfter", {"OFF"})
                        .programs({{"Mapa", "/nav/navi"}}));
    h.port.opens = true;
    h.processes.running = QStringList({u"navi"_s});
    h.sleeper.onSleep = [&h](int milliseconds) {
        if (milliseconds == 5000) {
            h.main->requestEnd();
        }
    };
    h.start();

    // The rest of the list is dropped, no program is started, and the receiver is switched off.
    QCOMPARE(h.port.written, QList<QByteArray>({"ON1", "OFF"}));
    QVERIFY(h.shell.calls.isEmpty());
    QVERIFY(!h.port.isOpen());
    QCOMPARE(h.ended(), 1);
}

void TestLauncherClose::questionAnsweredAfterThePollClosed()
{
    LauncherHarness h;
    const QByteArray settings = oneProgram("/nav/navi");
    h.writeSettings(settings);
    h.processes.running = QStringList({u"navi"_s});
    Launcher::TMain& main = h.start();
    const QByteArray marker = SettingsText().window(h.screen, QRect(7, 7, 7, 7));
    h.prompts.answers = {Answer::Yes};
    h.prompts.onAsk = [&](const Prompts::Prompt&) {
        // While the question is open the program ends and the poll closes the launcher.
        h.processes.running.clear();
        main.TimerTimer();
        QCOMPARE(h.ended(), 1);
        h.writeSettings(settings + marker);
    };

    emit h.tray.clicked();

    QCOMPARE(h.prompts.shown.size(), 1);
    QCOMPARE(h.ended(), 1);
    QCOMPARE(h.settings(), settings + marker);
}

void TestLauncherClose::geometryTrayOnlyAtANewResolution()
{
    LauncherHarness h;
    h.screen = QSize(1366, 768);
    const SettingsText settings = trayOnly().window(QSize(1024, 768), QRect(300, 200, 400, 300));
    h.writeSettings(settings);
    h.start().Zakocz1Click();
    QCOMPARE(h.settings(), SettingsText(settings).window(QSize(1366, 768), Untouched).bytes());
}

void TestLauncherClose::geometryAfterAMoveAndAHide()
{
    LauncherHarness h;
    h.writeSettings(chooser().window(h.screen, QRect(10, 20, 250, 210)));
    Launcher::TMain& main = h.start();
    QTRY_COMPARE(main.frameGeometry(), QRect(10, 20, 250, 210));
    main.move(333, 222);
    main.resize(280, 230);
    const QRect outer = main.frameGeometry();
    QCOMPARE(outer.topLeft(), QPoint(333, 222));
    h.tray.hideMainWindow();
    QVERIFY(!main.isVisible());
    main.Zakocz1Click();
    QCOMPARE(h.settings(), chooser().window(h.screen, outer).bytes());
}

void TestLauncherClose::geometryAfterAResolutionChange()
{
    LauncherHarness h;
    const QRect outer(10, 20, 250, 210);
    const SettingsText settings = chooser().window(h.screen, outer);
    h.writeSettings(settings);
    Launcher::TMain& main = h.start();
    h.screen = QSize(1920, 1080);
    main.close();
    QCOMPARE(h.settings(), SettingsText(settings).window(h.screen, outer).bytes());
}

// A window system that keeps the window's place to itself (Wayland) lets the toolkit report any
// place, often the screen's corner: the stored place stays, a new size is stored.
void TestLauncherClose::geometryWhereThePlaceIsNotTold()
{
    LauncherHarness h;
    h.frame.hidePlace();
    h.writeSettings(chooser().window(h.screen, QRect(700, 300, 240, 200)));
    Launcher::TMain& main = h.start();
    QTRY_VERIFY(main.isVisible());
    main.setGeometry(0, 0, 280, 230);
    const QSize outer = main.frameGeometry().size();
    main.close();
    QCOMPARE(h.settings(), chooser().window(h.screen, QRect(QPoint(700, 300), outer)).bytes());
}

void TestLauncherClose::geometryUnderAFrame_data()
{
    QTest::addColumn<bool>("toldBeforeShown");
    QTest::newRow("frame told before the window is shown") << true;
    QTest::newRow("frame told once the window is framed") << false;
}

// The stored geometry is the outer one: the client area is what the frame leaves of it, however
// late the window manager tells the frame, and a run that moves nothing writes back what it read.
void TestLauncherClose::geometryUnderAFrame()
{
    QFETCH(bool, toldBeforeShown);

    const QMargins frame(4, 22, 5, 6);
    for (const bool moved : {false, true}) {
        LauncherHarness h;
        h.writeSettings(chooser().window(h.screen, QRect(100, 50, 300, 260)));
        if (toldBeforeShown) {
            h.frame.tell(frame);
        }
        Launcher::TMain& main = h.start();
        if (!toldBeforeShown) {
            QTRY_VERIFY(main.isVisible());
            h.frame.tell(frame);
        }
        QTRY_COMPARE(main.geometry(), QRect(104, 72, 291, 232));
        QRect outer(100, 50, 300, 260);
        if (moved) {
            main.setGeometry(400, 300, 200, 150);
            outer = QRect(396, 278, 209, 178);
        }
        main.Zakocz1Click();
        QCOMPARE(h.settings(), chooser().window(h.screen, outer).bytes());
    }
}

void TestLauncherClose::failedGeometryWrite()
{
    LauncherHarness h;
    h.writeSettings(trayOnly());
    Launcher::TMain& main = h.start();
    // A folder where the file was: no write can replace it, whoever runs the test.
    QVERIFY(QFile::remove(h.settingsPath()));
    QVERIFY(QDir().mkdir(h.settingsPath()));
    h.prompts.onAsk = [&](const Prompts::Prompt&) {
        main.Zakocz1Click();
        emit h.tray.clicked();
    };

    main.Zakocz1Click();

    QCOMPARE(h.prompts.shown.size(), 1);
    const Prompts::Prompt& prompt = h.prompts.shown.first();
    QCOMPARE(prompt.text, u"Unable to write to "_s + h.settingsPath() + u'.');
    QCOMPARE(prompt.caption, u"Trovenix"_s);
    QCOMPARE(prompt.icon, Prompts::Icon::Error);
    QCOMPARE(prompt.buttons, Prompts::Buttons::Ok);
    QCOMPARE(h.ended(), 1);
}

void TestLauncherClose::systemTrayIcon()
{
    SystemTrayIcon tray;
    QSignalSpy clicks(&tray, &TrayIcon::clicked);
    // A double-click comes as a click and a double-click: one call.
    tray.activate(QSystemTrayIcon::Trigger);
    tray.activate(QSystemTrayIcon::DoubleClick);
    tray.activate(QSystemTrayIcon::Context);
    tray.activate(QSystemTrayIcon::MiddleClick);
    QCOMPARE(clicks.count(), 1);

    QWidget window;
    tray.hideMainWindow();
    tray.showMainWindow();
    QVERIFY(!window.isVisible());

    tray.setMainWindow(&window);
    tray.showMainWindow();
    QVERIFY(window.isVisible());
    window.showMinimized();
    QTRY_VERIFY(!window.isVisible());
    tray.showMainWindow();
    QVERIFY(window.isVisible());
    QVERIFY(!window.isMinimized());
    tray.hideMainWindow();
    QVERIFY(!window.isVisible());
}

QTEST_MAIN(TestLauncherClose)
#include "TestLauncherClose.moc"
