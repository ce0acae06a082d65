#include <QDir>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "platform/Executable.h"
#include "support/LauncherHarness.h"

using namespace Qt::StringLiterals;
using Answer = Prompts::Answer;

namespace {

// The tray's calls as they stood when the watched window was first drawn.
class FirstPaint final : public QObject
{
public:
    explicit FirstPaint(const FakeTrayIcon& tray)
        : m_tray(tray)
    {
    }
    bool seen = false;
    QStringList trayCalls;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !seen) {
            seen = true;
            trayCalls = m_tray.calls;
        }
        return false;
    }

private:
    const FakeTrayIcon& m_tray;
};

} // namespace

class TestLauncherStartup final : public QObject
{
    Q_OBJECT

private slots:
    void missingSettingsFile_data();
    void missingSettingsFile();
    void modeDecision_data();
    void modeDecision();
    void chooserIconBeforeAnythingShown_data();
    void chooserIconBeforeAnythingShown();
    void directStart();
    void watchedProgramName_data();
    void watchedProgramName();
    void buttonReadsTheFileAtTheClick();
    void pollPeriod_data();
    void pollPeriod();
    void restoredGeometry_data();
    void restoredGeometry();
    void boxBeforeTheFirstShow_data();
    void boxBeforeTheFirstShow();
    void restoredGeometryNoScreenHolds_data();
    void restoredGeometryNoScreenHolds();
    void windowForm();
    void executableFolderBeforeTheApplication();
};

void TestLauncherStartup::missingSettingsFile_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("configuratorThere");
    QTest::addColumn<bool>("configuratorStarted");

    QTest::newRow("No") << Answer::No << true << false;
    QTest::newRow("Yes, configurator beside") << Answer::Yes << true << true;
    QTest::newRow("Yes, no configurator") << Answer::Yes << false << false;
}

void TestLauncherStartup::missingSettingsFile()
{
    QFETCH(Answer, answer);
    QFETCH(bool, configuratorThere);
    QFETCH(bool, configuratorStarted);

    LauncherHarness h;
    QVERIFY(Launcher::TMain::opensWithText(h.folder()));
    h.prompts.answers = {answer};
    bool iconShownWhenAsked = false;
    h.prompts.onAsk = [&](const Prompts::Prompt&) { iconShownWhenAsked = h.tray.iconVisible; };
    Launcher::TMain& main = h.create();
    if (configuratorThere) {
        h.program(QFileInfo(main.configuratorPath()).fileName());
    }
    main.FormCreate();

    QCOMPARE(h.prompts.shown.size(), 1);
    const Prompts::Prompt& prompt = h.prompts.shown.first();
    QCOMPARE(prompt.text, u"Nie znaleziono pliku \"Trovenix.ini\"!\rCzy uruchomić konfigurator?"_s);
    QCOMPARE(prompt.caption, u"Trovenix"_s);
    QCOMPARE(prompt.icon, Prompts::Icon::Error);
    QCOMPARE(prompt.buttons, Prompts::Buttons::YesNo);
    QCOMPARE(prompt.defaultAnswer, Answer::Yes);
    QVERIFY(iconShownWhenAsked);

    QCOMPARE(h.shell.calls.size(), configuratorStarted ? 1 : 0);
    if (configuratorStarted) {
        QCOMPARE(h.shell.calls.first().owner, &main);
        QCOMPARE(h.shell.calls.first().file, h.folder() + u"Trovenix - Konfigurator"_s);
        QVERIFY(h.shell.calls.first().parameters.isEmpty());
    }
    QCOMPARE(h.ended(), 1);
    QVERIFY(!main.showMainWindow());
    QVERIFY(!main.isPolling());
    QVERIFY(h.port.written.isEmpty());

    // Whatever arrives before the quit is taken, nothing is written.
    main.Zakocz1Click();
    main.close();
    QVERIFY(!QFile::exists(h.settingsPath()));
    QCOMPARE(h.ended(), 1);
}

void TestLauncherStartup::modeDecision_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("started");

    const QByteArray three = "[Application]\r\nCount=3\r\n";
    QTest::newRow("nothing configured") << QByteArray("[Settings]\r\n") << false << false;
    QTest::newRow("start off, three programs") << "[Settings]\r\nStartApplication=0\r\n" + three << false << false;
    QTest::newRow("start on, none") << QByteArray("[Settings]\r\nStartApplication=1\r\n[Application]\r\nCount=0\r\n")
                                    << false << false;
    QTest::newRow("start on, one") << QByteArray("[Settings]\r\nStartApplication=1\r\n[Application]\r\nCount=1\r\n")
                                   << false << true;
    QTest::newRow("start on, three") << "[Settings]\r\nStartApplication=1\r\n" + three << true << false;
    QTest::newRow("start on, minus one") << QByteArray(
        "[Settings]\r\nStartApplication=1\r\n[Application]\r\nCount=-1\r\n")
                                         << true << false;
}

void TestLauncherStartup::modeDecision()
{
    QFETCH(QByteArray, settings);
    QFETCH(bool, shown);
    QFETCH(bool, started);

    LauncherHarness h;
    // Programs that exist, so a chooser has nothing to complain about.
    for (int i = 0; i < 3; ++i) {
        settings += "Path[" + QByteArray::number(i) + "]=" + h.program(u"nav%1"_s.arg(i)).toUtf8() + "\r\n";
    }
    h.writeSettings(settings);
    // What main() reads before the application exists, to know whether to read the fonts ahead.
    QCOMPARE(Launcher::TMain::opensWithText(h.folder()), shown);
    Launcher::TMain& main = h.start();
    FirstPaint firstPaint(h.tray);
    main.installEventFilter(&firstPaint);

    QCOMPARE(main.showMainWindow(), shown);
    QCOMPARE(main.isVisible(), shown);
    QCOMPARE(h.shell.calls.size(), started ? 1 : 0);
    QCOMPARE(main.isPolling(), started);
    // The chooser is shown and drawn first, its icon made after that; every other mode makes the
    // icon before anything else.
    if (shown) {
        QTRY_VERIFY(firstPaint.seen);
        QVERIFY(!firstPaint.trayCalls.contains(u"setIcon"_s));
    }
    QTRY_VERIFY(h.tray.iconVisible);
    QCOMPARE(h.tray.hint, u"Trovenix"_s);
    const QStringList before = shown ? QStringList({u"showMainWindow"_s}) : QStringList();
    QCOMPARE(h.tray.calls.mid(0, before.size() + 3),
             before + QStringList({u"setIcon"_s, u"setIconVisible"_s, u"setHint"_s}));
    QCOMPARE(h.ended(), 0);
}

void TestLauncherStartup::chooserIconBeforeAnythingShown_data()
{
    QTest::addColumn<bool>("portOpens");
    QTest::newRow("balloon for the receiver's OK") << true;
    QTest::newRow("box for a port that cannot be opened") << false;
}

// In chooser mode the tray icon is made after the chooser is shown, unless a balloon or a box comes
// first: then the icon is there before it.
void TestLauncherStartup::chooserIconBeforeAnythingShown()
{
    QFETCH(bool, portOpens);

    LauncherHarness h;
    h.port.opens = portOpens;
    h.port.reply = "OK\r\n";
    h.writeSettings("[Settings]\r\nStartApplication=1\r\nRS232Connect=1\r\nSendBefore=1\r\n"
                    "[SendBefore]\r\nCount=1\r\nCommand[0]=$PON\r\n[Application]\r\nCount=-1\r\n");
    bool iconShownWhenAsked = false;
    h.prompts.onAsk = [&](const Prompts::Prompt&) { iconShownWhenAsked = h.tray.iconVisible; };
    h.start();

    QCOMPARE(h.prompts.shown.size(), portOpens ? 0 : 1);
    QCOMPARE(iconShownWhenAsked, !portOpens);
    QCOMPARE(h.tray.balloons.size(), portOpens ? 1 : 0);
    QStringList calls({u"setIcon"_s, u"setIconVisible"_s, u"setHint"_s});
    if (portOpens) {
        calls.append(u"showBalloon"_s);
    }
    calls.append(u"showMainWindow"_s);
    QCOMPARE(h.tray.calls, calls);
    // The set-up after the chooser's first paint finds the icon made.
    QTest::qWait(600);
    QCOMPARE(h.tray.calls, calls);
}

void TestLauncherStartup::directStart()
{
    LauncherHarness h;
    h.writeSettings(oneProgramSettings("/opt/Mapy/nawigacja", "--miasto \"Łódź\" -v"));
    bool pollingDuringWait = true;
    h.sleeper.onSleep = [&](int) { pollingDuringWait = h.main->isPolling(); };
    Launcher::TMain& main = h.create();
    main.FormCreate();

    QCOMPARE(h.shell.calls.size(), 1);
    QCOMPARE(h.shell.calls.first().owner, &main);
    QCOMPARE(h.shell.calls.first().file, u"/opt/Mapy/nawigacja"_s);
    QCOMPARE(h.shell.calls.first().parameters, u"--miasto \"Łódź\" -v"_s);
    QCOMPARE(main.watchedProgramName(), u"nawigacja"_s);
    QVERIFY(!main.showMainWindow());
    QCOMPARE(h.sleeper.waits, QList<int>({5000}));
    QVERIFY(!pollingDuringWait);
    QVERIFY(main.isPolling());
    QVERIFY(h.tray.calls.contains(u"hideMainWindow"_s));

    // Watching: the program runs on, then it is gone and the launcher closes.
    h.processes.running = QStringList({u"NAWIGACJA"_s});
    main.TimerTimer();
    QCOMPARE(h.ended(), 0);
    QVERIFY(main.isPolling());
    h.processes.running.clear();
    main.TimerTimer();
    QVERIFY(!main.isPolling());
    QCOMPARE(h.ended(), 1);
    QCOMPARE(h.processes.asked, QStringList({u"nawigacja"_s, u"nawigacja"_s}));
}

void TestLauncherStartup::watchedProgramName_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QString>("name");

    QTest::newRow("Windows path") << QByteArray("C:\\Nav\\NAVI.EXE") << u"NAVI.EXE"_s;
    QTest::newRow("drive only") << QByteArray("D:navi.exe") << u"navi.exe"_s;
    QTest::newRow("Linux path") << QByteArray("/usr/local/bin/navit") << u"navit"_s;
    QTest::newRow("bare name") << QByteArray("navit") << u"navit"_s;
    QTest::newRow("Polish letters") << QByteArray("C:\\Mapy\\Żółw.exe") << u"Żółw.exe"_s;
    QTest::newRow("empty") << QByteArray() << QString();
}

void TestLauncherStartup::watchedProgramName()
{
    QFETCH(QByteArray, path);
    QFETCH(QString, name);

    LauncherHarness h;
    h.writeSettings(oneProgramSettings(path));
    QCOMPARE(h.start().watchedProgramName(), name);
}

void TestLauncherStartup::buttonReadsTheFileAtTheClick()
{
    LauncherHarness h;
    const QByteArray first = h.program(u"first"_s).toUtf8();
    const QByteArray second = h.program(u"second"_s).toUtf8();
    const QByteArray head
        = "[Settings]\r\nStartApplication=1\r\nInterval=2\r\n[Application]\r\nCount=2\r\nPath[0]=" + first + "\r\n";
    h.writeSettings(head + "Path[1]=" + first + "\r\nParameters[1]=-old\r\n");
    Launcher::TMain& main = h.start();
    QVERIFY(main.isVisible());
    QVERIFY(h.shell.calls.isEmpty());

    // Edited after the rows were built: the click takes what the file holds now.
    h.writeSettings(head + "Path[1]=" + second + "\r\nParameters[1]=-new 'x y'\r\n");
    QPushButton button;
    button.setProperty("Tag", 1);
    main.LaunchButtonClick(&button);

    QCOMPARE(h.shell.calls.size(), 1);
    QCOMPARE(h.shell.calls.first().file, QString::fromUtf8(second));
    QCOMPARE(h.shell.calls.first().parameters, u"-new 'x y'"_s);
    QCOMPARE(main.watchedProgramName(), u"second"_s);
    QVERIFY(!main.showMainWindow());
    QVERIFY(!main.isVisible());
    QCOMPARE(h.sleeper.waits, QList<int>({5000}));
    QVERIFY(main.isPolling());
    QCOMPARE(main.pollInterval(), 2000);
}

void TestLauncherStartup::pollPeriod_data()
{
    QTest::addColumn<QByteArray>("interval");
    QTest::addColumn<int>("milliseconds");

    QTest::newRow("missing") << QByteArray() << 5000;
    QTest::newRow("1") << QByteArray("Interval=1\r\n") << 1000;
    QTest::newRow("60") << QByteArray("Interval=60\r\n") << 60000;
    QTest::newRow("0 is 1") << QByteArray("Interval=0\r\n") << 1000;
    QTest::newRow("negative is 1") << QByteArray("Interval=-7\r\n") << 1000;
    QTest::newRow("61 is 60") << QByteArray("Interval=61\r\n") << 60000;
    QTest::newRow("huge is 60") << QByteArray("Interval=2147483647\r\n") << 60000;
    QTest::newRow("hex") << QByteArray("Interval=0x10\r\n") << 16000;
    QTest::newRow("not a number") << QByteArray("Interval=abc\r\n") << 5000;
}

void TestLauncherStartup::pollPeriod()
{
    QFETCH(QByteArray, interval);
    QFETCH(int, milliseconds);

    LauncherHarness h;
    h.writeSettings("[Settings]\r\n" + interval);
    QCOMPARE(h.start().pollInterval(), milliseconds);
}

void TestLauncherStartup::restoredGeometry_data()
{
    QTest::addColumn<QByteArray>("sections");
    QTest::addColumn<QRect>("outer");

    const QByteArray other = "[Window 800x600]\r\nLeft=5\r\nTop=6\r\nWidth=700\r\nHeight=500\r\n";
    QTest::newRow("first start at this resolution") << other << QRect(0, 0, 240, 200);
    QTest::newRow("stored for this resolution")
        << other + "[Window 1024x768]\r\nLeft=100\r\nTop=50\r\nWidth=300\r\nHeight=260\r\n"
        << QRect(100, 50, 300, 260);
    QTest::newRow("partly stored") << QByteArray("[Window 1024x768]\r\nTop=40\r\nWidth=320\r\n")
                                   << QRect(0, 40, 320, 200);
    QTest::newRow("applied as read, partly off the screen")
        << QByteArray("[Window 1024x768]\r\nLeft=-50\r\nTop=500\r\nWidth=260\r\nHeight=210\r\n")
        << QRect(-50, 500, 260, 210);
}

void TestLauncherStartup::restoredGeometry()
{
    QFETCH(QByteArray, sections);
    QFETCH(QRect, outer);

    LauncherHarness h;
    h.writeSettings("[Settings]\r\nStartApplication=1\r\n[Application]\r\nCount=-1\r\n" + sections);
    Launcher::TMain& main = h.start();
    QVERIFY(main.isVisible());
    QTRY_COMPARE(main.frameGeometry(), outer);
}

void TestLauncherStartup::boxBeforeTheFirstShow_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::newRow("port cannot be opened") << QByteArray("[Settings]\r\nStartApplication=1\r\nRS232Connect=1\r\n"
                                                         "[Application]\r\nCount=-1\r\n");
    QTest::newRow("missing program") << QByteArray("[Settings]\r\nStartApplication=1\r\n"
                                                   "[Application]\r\nCount=2\r\nPath[0]=/nowhere/nav\r\n");
}

// A box before the chooser is first shown runs the message loop while the window is hidden, and the
// window system may report the hidden window where it was made: the chooser is still shown, and
// its geometry stored, as read.
void TestLauncherStartup::boxBeforeTheFirstShow()
{
    QFETCH(QByteArray, settings);

    LauncherHarness h;
    const QRect outer(50, 60, 300, 250);
    h.writeSettings(settings + geometrySection(h.screen, outer));
    h.prompts.onAsk = [&](const Prompts::Prompt&) {
        QVERIFY(!h.main->isVisible());
        h.main->setGeometry(0, 0, 256, 238);
        QCoreApplication::processEvents();
    };
    Launcher::TMain& main = h.start();
    QCOMPARE(h.prompts.shown.size(), 1);
    QVERIFY(main.isVisible());
    QTRY_COMPARE(main.frameGeometry(), outer);
    main.Zakocz1Click();
    QVERIFY(h.settings().endsWith(geometrySection(h.screen, outer)));
}

void TestLauncherStartup::restoredGeometryNoScreenHolds_data()
{
    QTest::addColumn<QByteArray>("section");
    QTest::newRow("largest sizes") << QByteArray("Left=0\r\nTop=0\r\nWidth=32767\r\nHeight=32767\r\n");
    QTest::newRow("left at the largest int") << QByteArray("Left=2147483647\r\nTop=0\r\nWidth=300\r\nHeight=250\r\n");
    QTest::newRow("width at the smallest int")
        << QByteArray("Left=10\r\nTop=20\r\nWidth=-2147483648\r\nHeight=250\r\n");
    QTest::newRow("below the screen") << QByteArray("Left=-50\r\nTop=2000\r\nWidth=260\r\nHeight=210\r\n");
}

// A stored geometry that no screen can hold gives a window on the screen, no larger than it.
void TestLauncherStartup::restoredGeometryNoScreenHolds()
{
    QFETCH(QByteArray, section);

    LauncherHarness h;
    h.writeSettings("[Settings]\r\nStartApplication=1\r\n[Application]\r\nCount=-1\r\n[Window 1024x768]\r\n" + section);
    Launcher::TMain& main = h.start();
    QVERIFY(main.isVisible());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QCoreApplication::processEvents();
    const QRect outer = main.frameGeometry();
    QVERIFY2(outer.width() <= screen.width() && outer.height() <= screen.height(), qPrintable(QDebug::toString(outer)));
    QVERIFY2(screen.intersects(QRect(outer.topLeft(), QSize(outer.width(), 24))), qPrintable(QDebug::toString(outer)));
}

void TestLauncherStartup::windowForm()
{
    LauncherHarness h;
    h.writeSettings("[Settings]\r\n");
    Launcher::TMain& main = h.start();
    QCOMPARE(main.windowTitle(), u"Trovenix"_s);
    QVERIFY(main.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(main.windowType(), Qt::Window);
    QVERIFY(!main.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!main.windowIcon().isNull());
    QVERIFY(!h.tray.icon.isNull());
}

void TestLauncherStartup::executableFolderBeforeTheApplication()
{
    QCOMPARE(executableFolder(), QDir::fromNativeSeparators(QCoreApplication::applicationDirPath()) + u'/');
}

QTEST_MAIN(TestLauncherStartup)
#include "TestLauncherStartup.moc"
