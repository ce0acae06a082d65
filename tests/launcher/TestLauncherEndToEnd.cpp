#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "support/LauncherFolder.h"
#include "support/LauncherRun.h"
#include "support/SettingsText.h"

using namespace Qt::StringLiterals;

class TestLauncherEndToEnd final : public QObject
{
    Q_OBJECT

private slots:
    void directStartRunsToTheEnd();
    void wrapperScriptKeepsTheWatchUntilItsProcessEnds_data();
    void wrapperScriptKeepsTheWatchUntilItsProcessEnds();
    void neverStartsItself_data();
    void neverStartsItself();
};

namespace {

// The processes whose executable is the file at path.
int instancesOf(const QString& path)
{
    const QString wanted = QFileInfo(path).canonicalFilePath();
    int count = 0;
    const QStringList entries = QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : entries) {
        if (!pid.isEmpty() && pid.at(0).isDigit()
            && QFileInfo(u"/proc/"_s + pid + u"/exe"_s).symLinkTarget() == wanted) {
            ++count;
        }
    }
    return count;
}

SettingsText directStartSettings(const QString& program, int interval)
{
    return SettingsText()
        .section("Settings")
        .set("StartApplication", 1)
        .set("RS232Connect", 0)
        .set("Interval", interval)
        .programs({{"Mapa", program.toUtf8()}});
}

} // namespace

void TestLauncherEndToEnd::directStartRunsToTheEnd()
{
    LauncherFolder dir;
    const QString folder = dir.dir.path() + u'/';
    QVERIFY(dir.copyExecutable(QStringLiteral(TROVENIX_LAUNCHER_PATH), u"Trovenix"_s));
    QVERIFY(dir.copyExecutable(QStringLiteral(STANDIN_PATH), u"nawigacja"_s));
    // Something of everything, so a byte the launcher should not touch would show.
    const QByteArray settings = SettingsText()
                                    .line("; zapisane przez konfigurator")
                                    .section("Settings")
                                    .set("RS232Connect", 0)
                                    .set("StartApplication", 1)
                                    .set("Interval", 1)
                                    .set("SendAfter", 1)
                                    .line("")
                                    .programs({{"Nawigacja \xC5\x81\xC3\xB3"
                                                "d\xC5\xBA",
                                                (folder + u"nawigacja"_s).toUtf8(),
                                                "--a \"b c\" 'd;e' $(f)"}})
                                    .commands("SendAfter", {"$PMTK161,0*28"})
                                    .window(QSize(640, 480), QRect(1, 2, 3, 4));
    dir.writeSettings(settings);

    QProcess launcher;
    dir.start(launcher, u"Trovenix"_s);
    QVERIFY(launcher.waitForStarted());
    // It ends by itself once the stand-in is gone; the bound only keeps a broken run from hanging.
    QVERIFY(endsWithStatus0(launcher, 120000));

    QFile arguments(folder + u"standin-args"_s);
    QVERIFY(arguments.open(QIODevice::ReadOnly));
    QCOMPARE(arguments.readAll(), QByteArray("--a\0b c\0d;e\0$(f)\0", 17));

    const QByteArray after = dir.settings();
    QVERIFY2(after.startsWith(settings), after.constData());
    const QString added = QString::fromLatin1(after.mid(settings.size()));
    QVERIFY2(QRegularExpression(u"^\\[Window \\d+x\\d+\\]\r\nLeft=0\r\nTop=0\r\nWidth=240\r\nHeight=200\r\n$"_s)
                 .match(added)
                 .hasMatch(),
             qPrintable(added));
}

void TestLauncherEndToEnd::wrapperScriptKeepsTheWatchUntilItsProcessEnds_data()
{
    QTest::addColumn<int>("interval");
    // Polls while the program runs find no process of the script's name.
    QTest::newRow("polled every second") << 1;
    // The end of the process wakes the launcher long before the first poll.
    QTest::newRow("polled every 30 s") << 30;
}

void TestLauncherEndToEnd::wrapperScriptKeepsTheWatchUntilItsProcessEnds()
{
    QFETCH(int, interval);
    // The program is a script that execs the real one under another name, as installed programs
    // and Flatpak exports do: no process ever runs under the script's name. It runs well past the
    // pause after its start, also on a loaded machine, so its end is one that the watch sees.
    LauncherFolder dir;
    QVERIFY(dir.copyExecutable(QStringLiteral(TROVENIX_LAUNCHER_PATH), u"Trovenix"_s));
    QVERIFY(dir.copyExecutable(QStringLiteral(STANDIN_PATH), u"navit-bin"_s));
    QVERIFY(
        dir.writeScript(u"nawigacja"_s, "export STANDIN_SECONDS=12\nexec \"$(dirname \"$0\")/navit-bin\" \"$@\"\n"));
    dir.writeSettings(directStartSettings(dir.path(u"nawigacja"_s), interval));

    QProcess launcher;
    dir.start(launcher, u"Trovenix"_s);
    QVERIFY(launcher.waitForStarted());
    QElapsedTimer clock;
    clock.start();
    qint64 programEnded = -1;
    QVERIFY(endsWithStatus0(launcher, 60000, [&] {
        if (programEnded < 0 && QFile::exists(dir.path(u"standin-done"_s))) {
            programEnded = clock.elapsed();
        }
    }));
    const qint64 launcherEnded = clock.elapsed();
    // Woken by the program's end, the launcher may be gone within the same short wait.
    if (programEnded < 0 && QFile::exists(dir.path(u"standin-done"_s))) {
        programEnded = launcherEnded;
    }
    QVERIFY2(programEnded >= 0, "the launcher ended while the program it started still ran");
    QVERIFY2(launcherEnded - programEnded < 2000, qPrintable(QString::number(launcherEnded - programEnded)));
    QVERIFY(QFile::exists(dir.path(u"standin-args"_s)));
}

void TestLauncherEndToEnd::neverStartsItself_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("its own file") << u"Trovenix"_s;
    QTest::newRow("a link to it") << u"skrot"_s;
}

void TestLauncherEndToEnd::neverStartsItself()
{
    QFETCH(QString, program);
    LauncherFolder dir;
    QVERIFY(dir.copyExecutable(QStringLiteral(TROVENIX_LAUNCHER_PATH), u"Trovenix"_s));
    QVERIFY(QFile::link(dir.path(u"Trovenix"_s), dir.path(u"skrot"_s)));
    dir.writeSettings(directStartSettings(dir.path(program), 1));

    QProcess launcher;
    dir.start(launcher, u"Trovenix"_s);
    QVERIFY(launcher.waitForStarted());
    // It tells why in a box, which nobody answers here; a launcher that started itself would have
    // a second instance within this time, and that one a third.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 3000) {
        QCOMPARE(instancesOf(dir.path(u"Trovenix"_s)), 1);
        QTest::qWait(100);
    }
    QCOMPARE(launcher.state(), QProcess::Running);
    launcher.kill();
    launcher.waitForFinished();
}

QTEST_GUILESS_MAIN(TestLauncherEndToEnd)
#include "TestLauncherEndToEnd.moc"
