#include <limits>

#include <QDir>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "platform/Executable.h"
#include "support/LauncherHarness.h"
#include "support/SettingsText.h"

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

// Start-up shows the chooser, its rows built from a count that builds none.
SettingsText chooserWithoutRows()
{
    return SettingsText().section("Settings").set("StartApplication", 1).section("Application").set("Count", -1);
}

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
    QTest::addColumn<SettingsText>("settings");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("started");

    const auto programs = [](int start, int count) {
        return SettingsText()
            .section("Settings")
            .set("StartApplication", start)
            .section("Application")
            .set("Count", count);
    };
    QTest::newRow("nothing configured") << SettingsText().section("Settings") << false << false;
    QTest::newRow("start off, three programs") << programs(0, 3) << false << false;
    QTest::newRow("start on, none") << programs(1, 0) << false << false;
    QTest::newRow("start on, one") << programs(1, 1) << false << true;
    QTest::newRow("start on, three") << programs(1, 3) << true << false;
    QTest::newRow("start on, minus one") << programs(1, -1) << true << false;
}

void TestLauncherStartup::modeDecision()
{
    QFETCH(SettingsText, settings);
    QFETCH(bool, shown);
    QFETCH(bool, started);

    LauncherHarness h;
    // Programs that exist, so a chooser has nothing to complain about.
    for (int i = 0; i < 3; ++i) {
        settings.set("Path[" + QByteArray::number(i) + ']', h.program(u"nav%1"_s.arg(i)).toUtf8());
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
    h.writeSettings(SettingsText()
                        .section("Settings")
                        .set("StartApplication", 1)
                        .set("RS232Connect", 1)
                        .set("SendBefore", 1)
                        .commands("SendBefore", {"$PON"})
                        .section("Application")
                        .set("Count", -1));
    bool iconShownWhenAsked = false;
    h.prompts.onAsk = [&](const Prompts::Prompt&) { iconShownWhenAsked = h.tray.iconVisible; };
    h.start();

    QCOMPARE(h.prompts.shown.size(), portOpens ? 0 : 1);
    QCOMPARE(iconShownWhenAsked, !portOpens);
    QCOMPARE(h.tray.balloons.size(), portOpens ? 1 : 0);
    QStringList calls({u"setIcon"_s, u"setIconVisible"_s, u"setHint"_s});
    if (portOpens) {
        // The balloon of the answer, and the receiver's state in the icon's hint.
        calls.append({u"showBalloon"_s, u"setHint"_s});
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
    h.writeSettings(SettingsText()
                        .section("Settings")
                        .set("StartApplication", 1)
                        .programs({{"Mapa", "/opt/Mapy/nawigacja", "--miasto \"Łódź\" -v"}}));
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
    h.writeSettings(SettingsText().section("Settings").set("StartApplication", 1).programs({{"Mapa", path}}));
    QCOMPARE(h.start().watchedProgramName(), name);
}

void TestLauncherStartup::buttonReadsTheFileAtTheClick()
{
    LauncherHarness h;
    const QByteArray first = h.program(u"first"_s).toUtf8();
    const QByteArray second = h.program(u"second"_s).toUtf8();
    // Two rows; the second's path and parameters as given.
    const auto settings = [&first](const QByteArray& path, const QByteArray& parameters) {
        return SettingsText()
            .section("Settings")
            .set("StartApplication", 1)
            .set("Interval", 2)
            .section("Application")
            .set("Count", 2)
            .set("Path[0]", first)
            .set("Path[1]", path)
            .set("Parameters[1]", parameters);
    };
    h.writeSettings(settings(first, "-old"));
    Launcher::TMain& main = h.start();
    QVERIFY(main.isVisible());
    QVERIFY(h.shell.calls.isEmpty());

    // Edited after the rows were built: the click takes what the file holds now.
    h.writeSettings(settings(second, "-new 'x y'"));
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
    QTest::newRow("1") << QByteArray("1") << 1000;
    QTest::newRow("60") << QByteArray("60") << 60000;
    QTest::newRow("0 is 1") << QByteArray("0") << 1000;
    QTest::newRow("negative is 1") << QByteArray("-7") << 1000;
    QTest::newRow("61 is 60") << QByteArray("61") << 60000;
    QTest::newRow("huge is 60") << QByteArray("2147483647") << 60000;
    QTest::newRow("hex") << QByteArray("0x10") << 16000;
    QTest::newRow("not a number") << QByteArray("abc") << 5000;
}

void TestLauncherStartup::pollPeriod()
{
    QFETCH(QByteArray, interval);
    QFETCH(int, milliseconds);

    LauncherHarness h;
    SettingsText settings;
    settings.section("Settings");
    if (!interval.isNull()) {
        settings.set("Interval", interval);
    }
    h.writeSettings(settings);
    QCOMPARE(h.start().pollInterval(), milliseconds);
}

void TestLauncherStartup::restoredGeometry_data()
{
    QTest::addColumn<SettingsText>("sections");
    QTest::addColumn<QRect>("outer");

    const QSize screen(1024, 768);
    const SettingsText other = SettingsText().window(QSize(800, 600), QRect(5, 6, 700, 500));
    QTest::newRow("first start at this resolution") << other << QRect(0, 0, 240, 200);
    QTest::newRow("stored for this resolution")
        << SettingsText(other).window(screen, QRect(100, 50, 300, 260)) << QRect(100, 50, 300, 260);
    QTest::newRow("partly stored") << SettingsText().section("Window 1024x768").set("Top", 40).set("Width", 320)
                                   << QRect(0, 40, 320, 200);
    QTest::newRow("applied as read, partly off the screen")
        << SettingsText().window(screen, QRect(-50, 500, 260, 210)) << QRect(-50, 500, 260, 210);
}

void TestLauncherStartup::restoredGeometry()
{
    QFETCH(SettingsText, sections);
    QFETCH(QRect, outer);

    LauncherHarness h;
    h.writeSettings(chooserWithoutRows().append(sections));
    Launcher::TMain& main = h.start();
    QVERIFY(main.isVisible());
    QTRY_COMPARE(main.frameGeometry(), outer);
}

void TestLauncherStartup::boxBeforeTheFirstShow_data()
{
    QTest::addColumn<SettingsText>("settings");
    QTest::newRow("port cannot be opened") << SettingsText()
                                                  .section("Settings")
                                                  .set("StartApplication", 1)
                                                  .set("RS232Connect", 1)
                                                  .section("Application")
                                                  .set("Count", -1);
    QTest::newRow("missing program") << SettingsText()
                                            .section("Settings")
                                            .set("StartApplication", 1)
                                            .section("Application")
                                            .set("Count", 2)
                                            .set("Path[0]", "/nowhere/nav");
}

// A box before the chooser is first shown runs the message loop while the window is hidden, and the
// window system may report the hidden window where it was made: the chooser is still shown, and
// its geometry stored, as read.
void TestLauncherStartup::boxBeforeTheFirstShow()
{
    QFETCH(SettingsText, settings);

    LauncherHarness h;
    const QRect outer(50, 60, 300, 250);
    h.writeSettings(settings.window(h.screen, outer));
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
    QVERIFY(h.settings().endsWith(SettingsText().window(h.screen, outer).bytes()));
}

void TestLauncherStartup::restoredGeometryNoScreenHolds_data()
{
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("largest sizes") << 0 << 0 << 32767 << 32767;
    QTest::newRow("left at the largest int") << std::numeric_limits<int>::max() << 0 << 300 << 250;
    QTest::newRow("width at the smallest int") << 10 << 20 << std::numeric_limits<int>::min() << 250;
    QTest::newRow("below the screen") << -50 << 2000 << 260 << 210;
}

// A stored geometry that no screen can hold gives a window on the screen, no larger than it.
void TestLauncherStartup::restoredGeometryNoScreenHolds()
{
    QFETCH(int, left);
    QFETCH(int, top);
    QFETCH(int, width);
    QFETCH(int, height);

    LauncherHarness h;
    // Written key by key: the rectangle these would make does not fit in a QRect.
    h.writeSettings(chooserWithoutRows()
                        .section("Window 1024x768")
                        .set("Left", left)
                        .set("Top", top)
                        .set("Width", width)
                        .set("Height", height));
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
    h.writeSettings(SettingsText().section("Settings"));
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
