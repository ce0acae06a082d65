#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "support/LauncherHarness.h"
#include "support/SettingsText.h"

using namespace Qt::StringLiterals;
using Answer = Prompts::Answer;

// What counts as the program still running: the process the launcher started, whatever it has
// become, then the name rule; never the launcher itself. And the launcher's own window when no
// notification area takes its tray icon.
class TestProgramWatch final : public QObject
{
    Q_OBJECT

private slots:
    void heldProcessThenName_data();
    void heldProcessThenName();
    void endBeforeWatchingWaitsForThePoll();
    void neverStartsItself_data();
    void neverStartsItself();
    void traylessWindow_data();
    void traylessWindow();
    void traylessWindowNotWhileTheChooserShows();
};

namespace {

SettingsText directStart(const QString& path)
{
    return SettingsText()
        .section("Settings")
        .set("StartApplication", 1)
        .set("Interval", 5)
        .programs({{"Mapa", path.toUtf8()}});
}

} // namespace

void TestProgramWatch::heldProcessThenName_data()
{
    QTest::addColumn<bool>("nameRunning");
    QTest::addColumn<bool>("closes");
    // A wrapper that exec'd the program under another name has ended: nothing of it runs.
    QTest::newRow("process ended, name gone") << false << true;
    // The program started another under its own name and ended itself: the name rule watches on.
    QTest::newRow("process ended, name runs") << true << false;
}

void TestProgramWatch::heldProcessThenName()
{
    QFETCH(bool, nameRunning);
    QFETCH(bool, closes);
    LauncherHarness h;
    h.shell.startsProcesses = true;
    h.writeSettings(directStart(u"/opt/Mapy/nawigacja"_s));
    Launcher::TMain& main = h.create();
    main.FormCreate();
    QVERIFY(h.shell.started);

    // The started process lives: the name is not even asked.
    main.TimerTimer();
    QVERIFY(main.isPolling());
    QCOMPARE(h.ended(), 0);
    QVERIFY(h.processes.asked.isEmpty());

    if (nameRunning) {
        h.processes.running = QStringList({u"nawigacja"_s});
    }
    // Its end polls at once, without waiting for the timer.
    h.shell.started->end();
    QCOMPARE(h.processes.asked, QStringList({u"nawigacja"_s}));
    QCOMPARE(h.ended(), closes ? 1 : 0);
    QCOMPARE(main.isPolling(), !closes);
    if (!closes) {
        h.processes.running.clear();
        main.TimerTimer();
        QCOMPARE(h.ended(), 1);
    }
}

void TestProgramWatch::endBeforeWatchingWaitsForThePoll()
{
    LauncherHarness h;
    h.shell.startsProcesses = true;
    h.writeSettings(directStart(u"/opt/Mapy/nawigacja"_s));
    // The process ends during the pause after the start, before the watch begins.
    h.sleeper.onSleep = [&](int) { h.shell.started->end(); };
    Launcher::TMain& main = h.create();
    main.FormCreate();
    QVERIFY(main.isPolling());
    QCOMPARE(h.ended(), 0);
    main.TimerTimer();
    QCOMPARE(h.ended(), 1);
}

void TestProgramWatch::neverStartsItself_data()
{
    QTest::addColumn<QString>("spelling");
    QTest::newRow("its own path") << u"path"_s;
    QTest::newRow("a link to it") << u"link"_s;
    QTest::newRow("a name on the search path") << u"bare"_s;
    QTest::newRow("a path with dots") << u"dots"_s;
}

void TestProgramWatch::neverStartsItself()
{
    QFETCH(QString, spelling);
    LauncherHarness h;
    const QString self = QCoreApplication::applicationFilePath();
    QVERIFY(QFile::link(self, h.folder() + u"ja-sam"_s));
    const QByteArray path = qgetenv("PATH");
    QString program = self;
    if (spelling == u"link") {
        program = h.folder() + u"ja-sam"_s;
    } else if (spelling == u"bare") {
        qputenv("PATH", h.dir.path().toLocal8Bit() + ':' + path);
        program = u"ja-sam"_s;
    } else if (spelling == u"dots") {
        program = h.folder() + u"./../"_s + QFileInfo(h.dir.path()).fileName() + u"/ja-sam"_s;
    }
    h.writeSettings(directStart(program));
    // Its own name runs, of course: that must not keep it watching.
    h.processes.running = QStringList({QFileInfo(self).fileName(), u"ja-sam"_s});
    Launcher::TMain& main = h.create();
    main.FormCreate();
    qputenv("PATH", path);

    QVERIFY(h.shell.calls.isEmpty());
    QCOMPARE(h.prompts.shown.size(), 1);
    const Prompts::Prompt& box = h.prompts.shown.first();
    QCOMPARE(box.text, u"Program „"_s + program + u"” to sam Trovenix: nie zostanie uruchomiony ponownie."_s);
    QCOMPARE(box.caption, u"Trovenix"_s);
    QCOMPARE(box.icon, Prompts::Icon::Warning);
    QCOMPARE(box.buttons, Prompts::Buttons::Ok);
    // As after a start that failed: hidden, the pause, then the first poll closes.
    QVERIFY(h.tray.calls.contains(u"hideMainWindow"_s));
    QCOMPARE(h.sleeper.waits, QList<int>({5000}));
    QVERIFY(main.isPolling());
    main.TimerTimer();
    QCOMPARE(h.ended(), 1);
}

void TestProgramWatch::traylessWindow_data()
{
    QTest::addColumn<SettingsText>("settings");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("exitButton");
    QTest::newRow("tray only, its click")
        << SettingsText().section("Settings").set("StartApplication", 0) << u"Trovenix działa w tle."_s << false;
    QTest::newRow("watching, Zakończ") << directStart(u"/opt/Mapy/nawigacja"_s)
                                       << u"Trovenix czeka na zakończenie programu „nawigacja”."_s << true;
}

void TestProgramWatch::traylessWindow()
{
    QFETCH(SettingsText, settings);
    QFETCH(QString, status);
    QFETCH(bool, exitButton);
    LauncherHarness h;
    h.tray.iconDocked = false;
    h.writeSettings(settings);
    Launcher::TMain& main = h.create();
    Launcher::TraylessWindow& trayless = main.traylessWindow();
    trayless.setGracePeriod(50);
    main.start();
    QVERIFY(!trayless.isVisible());
    QTRY_VERIFY(trayless.isVisible());
    QCOMPARE(trayless.findChild<QLabel*>(u"Status"_s)->text(), status);
    QCOMPARE(trayless.findChild<QPushButton*>(u"Action"_s)->text(), u"Wyłącz GPS…"_s);
    // Its close box ends nothing.
    trayless.close();
    QCOMPARE(h.ended(), 0);
    trayless.showNormal();

    // A notification area appears later and takes the icon; one that goes again brings it back.
    h.tray.dock();
    QVERIFY(!trayless.isVisible());
    h.tray.iconDocked = false;
    main.show();
    main.hide();
    QTRY_VERIFY(trayless.isVisible());

    if (exitButton) {
        trayless.findChild<QPushButton*>(u"Exit"_s)->click();
        QVERIFY(h.prompts.shown.isEmpty());
    } else {
        h.prompts.answers = {Answer::No, Answer::Yes};
        QPushButton* action = trayless.findChild<QPushButton*>(u"Action"_s);
        action->click();
        QCOMPARE(h.ended(), 0);
        action->click();
        QCOMPARE(h.prompts.shown.size(), 2);
        QCOMPARE(h.prompts.shown.first().text, u"Czy chcesz wyłączyć GPS?"_s);
    }
    QCOMPARE(h.ended(), 1);
    QVERIFY(!trayless.isVisible());
}

void TestProgramWatch::traylessWindowNotWhileTheChooserShows()
{
    LauncherHarness h;
    h.tray.iconDocked = false;
    h.writeSettings(SettingsText()
                        .section("Settings")
                        .set("StartApplication", 1)
                        .programs({{"A", h.program(u"a"_s).toUtf8()}, {"B", h.program(u"b"_s).toUtf8()}}));
    Launcher::TMain& main = h.create();
    main.traylessWindow().setGracePeriod(50);
    main.start();
    QVERIFY(main.isVisible());
    QTest::qWait(200);
    QVERIFY(!main.traylessWindow().isVisible());
}

QTEST_MAIN(TestProgramWatch)
#include "TestProgramWatch.moc"
