#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include <sys/stat.h>

#include "configurator/ConfiguratorFixture.h"
#include "desktopintegration/ShellOpen.h"
#include "receiver/CommandForm.h"
#include "settings/SettingsStorage.h"
#include "support/LauncherHarness.h"
#include "support/SettingsText.h"
#include "widgets/ProgramIcon.h"

using namespace Qt::StringLiterals;

// Settings files that no configurator writes: absurd counts, huge values, NUL bytes, a folder in
// place of the file, a program path and parameters made to fool a shell. Both programs show a
// clear message or fall back to their defaults, and never crash or run a shell.
class TestHostileSettings final : public QObject
{
    Q_OBJECT

private slots:
    void launcherBoundsEveryCount_data();
    void launcherBoundsEveryCount();
    void launcherSkipsHugeCommandsAndCutsNulValues();
    void launcherAsksWhenTheFileIsAFolder_data();
    void launcherAsksWhenTheFileIsAFolder();
    void configuratorBoundsEveryCount_data();
    void configuratorBoundsEveryCount();
    void configuratorKeepsHugeAndNulValues();
    void configuratorReportsAFolderOnSave_data();
    void configuratorReportsAFolderOnSave();
    void pathAndParametersNeverReachAShell();
    void aHugeFileIsRefused();
};

namespace {

const QByteArray Huge(10 * 1024 * 1024, 'A');

void countsData()
{
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("count");
    QTest::addColumn<int>("entries");
    for (const QByteArray section : {"SendBefore", "SendAfter", "Application"}) {
        QTest::addRow("%s largest", section.constData()) << section << QByteArray("2147483647") << 255;
        QTest::addRow("%s smallest", section.constData()) << section << QByteArray("-2147483648") << 0;
    }
}

int chooserRows(const Launcher::TMain& main)
{
    int rows = 0;
    while (main.findChild<QPushButton*>(u"ChooserButton%1"_s.arg(rows))) {
        ++rows;
    }
    return rows;
}

// A folder, or a FIFO that an ordinary open would wait on for ever, in place of the file.
void notAFileData()
{
    QTest::addColumn<bool>("fifo");
    QTest::newRow("folder") << false;
    QTest::newRow("FIFO") << true;
}

void makeNotAFile(const QString& path, bool fifo)
{
    QVERIFY(fifo ? ::mkfifo(QFile::encodeName(path).constData(), 0666) == 0 : QDir().mkdir(path));
}

bool stillNotAFile(const QString& path, bool fifo)
{
    return fifo ? QFileInfo(path).exists() && !QFileInfo(path).isFile() : QFileInfo(path).isDir();
}

} // namespace

void TestHostileSettings::launcherBoundsEveryCount_data()
{
    countsData();
}

void TestHostileSettings::launcherBoundsEveryCount()
{
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, count);
    QFETCH(int, entries);

    LauncherHarness h;
    h.port.opens = true;
    SettingsText settings;
    settings.section("Settings")
        .set("RS232Connect", 1)
        .set("CR", 1)
        .set("SendBefore", 1)
        .set("SendAfter", 1)
        .set("StartApplication", 1)
        .section(section)
        .set("Count", count);
    if (section == "Application") {
        // One more program than a list may hold, each of them there.
        const QByteArray path = h.program(u"mapa"_s).toUtf8();
        for (int i = 0; i < 256; ++i) {
            settings.set("Path[" + QByteArray::number(i) + ']', path);
        }
    }
    h.writeSettings(settings);
    Launcher::TMain& main = h.start();
    main.Zakocz1Click();
    QCOMPARE(h.ended(), 1);

    const bool commands = section != "Application";
    QCOMPARE(h.port.written, QList<QByteArray>(commands ? entries : 0, "\r"));
    if (!commands) {
        QCOMPARE(chooserRows(main), entries);
    }
    QVERIFY(h.settings().contains("[Window 1024x768]\r\nLeft="));
    QVERIFY(h.prompts.shown.isEmpty());
}

void TestHostileSettings::launcherSkipsHugeCommandsAndCutsNulValues()
{
    LauncherHarness h;
    h.port.opens = true;
    const QByteArray path = h.program(u"mapa"_s).toUtf8();
    // A NUL inside a value, and one inside a key name that therefore names no command.
    h.writeSettings("[Settings]\r\nRS232Connect=1\r\nSendBefore=1\r\nStartApplication=1\r\n"
                    "[SendBefore]\r\nCount=3\r\nCommand[0]="
                    + Huge + "\r\nCommand[1]=" + QByteArray("$P\0N", 4) + "\r\n" + QByteArray("Comm\0and[2]=x\r\n", 15)
                    + "[Application]\r\nCount=2\r\nName[0]=" + Huge + "\r\nName[1]=" + QByteArray("M\0pa", 4)
                    + "\r\nPath[0]=" + path + "\r\nPath[1]=" + path + "\r\n");
    Launcher::TMain& main = h.start();

    // A command longer than a read gives whole is not sent in part; the rest of the list is.
    QCOMPARE(h.port.written.size(), 2);
    QVERIFY2(QByteArray("$P\0N", 4).startsWith(h.port.written[0]) && h.port.written[0].startsWith("$P"),
             h.port.written[0].toHex().constData());
    QCOMPARE(h.port.written[1], QByteArray());
    QCOMPARE(h.tray.balloons.last().text,
             commandProblemText(CommandList::Before, 1, parseCommand(QByteArray(MaxCommandLength + 1, 'A')).problem));
    QCOMPARE(chooserRows(main), 2);
    QVERIFY(main.findChild<QPushButton*>(u"ChooserButton0"_s)->text().size() <= 2047);
    main.Zakocz1Click();
    QCOMPARE(h.ended(), 1);
}

void TestHostileSettings::launcherAsksWhenTheFileIsAFolder_data()
{
    notAFileData();
}

void TestHostileSettings::launcherAsksWhenTheFileIsAFolder()
{
    QFETCH(bool, fifo);
    LauncherHarness h;
    makeNotAFile(h.settingsPath(), fifo);
    h.prompts.answers = {Prompts::Answer::No};
    h.start();
    QCOMPARE(h.prompts.shown.size(), 1);
    QCOMPARE(h.prompts.shown[0].text, u"Nie znaleziono pliku \"Trovenix.ini\"!\rCzy uruchomić konfigurator?"_s);
    QCOMPARE(h.ended(), 1);
    // Start-up stops at the question: the window is never shown.
    QVERIFY(!h.main->isVisible());
    QVERIFY(stillNotAFile(h.settingsPath(), fifo));
}

void TestHostileSettings::configuratorBoundsEveryCount_data()
{
    countsData();
}

void TestHostileSettings::configuratorBoundsEveryCount()
{
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, count);
    QFETCH(int, entries);

    ConfiguratorFixture f;
    f.writeSettings(SettingsText().section(section).set("Count", count));
    f.open();
    const QByteArray table = section == "Application" ? section + "List" : section + "Commands";
    QCOMPARE(f.find<QTableWidget>(table.constData())->rowCount(), entries);
    f.window->OKClick();
    QCOMPARE(f.ended->count(), 1);
    QVERIFY(f.settings().contains("[" + section + "]\r\nCount=" + QByteArray::number(entries) + "\r\n"));
    QVERIFY(f.prompts.shown.isEmpty());
}

void TestHostileSettings::configuratorKeepsHugeAndNulValues()
{
    ConfiguratorFixture f;
    f.writeSettings("[Settings]\r\nRS232Port=" + Huge + "\r\nInterval="
                    + QByteArray("7\0"
                                 "9",
                                 3)
                    + "\r\n[SendBefore]\r\nCount=2\r\nCommand[0]=" + Huge + "\r\nCommand[1]=" + QByteArray("$P\0N", 4)
                    + "\r\n[Application]\r\nCount=1\r\nName[0]=" + Huge + "\r\nPath[0]=" + QByteArray("/a\0b", 4)
                    + "\r\n" + QByteArray("Param\0eters[0]=x\r\n", 19));
    f.open();
    // Shown as a read gives them; the command is marked as one that is not sent.
    const auto* commands = f.find<QTableWidget>("SendBeforeCommands");
    QCOMPARE(commands->rowCount(), 2);
    QCOMPARE(commands->item(0, 0)->text(), QString(2047, u'A'));
    QVERIFY(commands->item(0, 0)->toolTip().contains(parseCommand(Huge).problem));
    QVERIFY(commands->item(1, 0)->text().startsWith(u"$P"_s));
    QVERIFY(f.find<QSpinBox>("Interval")->value() >= 1);
    f.prompts.answers = {Prompts::Answer::Yes};
    f.window->OKClick();
    QCOMPARE(f.prompts.shown.size(), 1);
    QCOMPARE(f.ended->count(), 1);
    // Nothing the user left alone is cut on the way back.
    const QByteArray saved = f.settings();
    QVERIFY(saved.contains("RS232Port=" + Huge + "\r\n"));
    QVERIFY(saved.contains("Command[0]=" + Huge + "\r\n"));
    QVERIFY(saved.contains("Name[0]=" + Huge + "\r\n"));
    QVERIFY(saved.contains("Parameters[0]=\r\n"));
}

void TestHostileSettings::configuratorReportsAFolderOnSave_data()
{
    notAFileData();
}

void TestHostileSettings::configuratorReportsAFolderOnSave()
{
    QFETCH(bool, fifo);
    ConfiguratorFixture f;
    makeNotAFile(f.settingsPath(), fifo);
    f.open();
    // Nothing readable: the configurator's own defaults.
    QCOMPARE(f.find<QSpinBox>("Interval")->value(), 5);
    f.window->OKClick();
    QCOMPARE(f.prompts.shown.size(), 1);
    QCOMPARE(f.prompts.shown[0].text, u"Unable to write to "_s + QDir::toNativeSeparators(f.settingsPath()) + u'.');
    QCOMPARE(f.ended->count(), 0);
    QVERIFY(stillNotAFile(f.settingsPath(), fifo));
}

void TestHostileSettings::pathAndParametersNeverReachAShell()
{
    LauncherHarness h;
    // The stand-in writes each argument it gets on a line of its own into "args" beside it.
    const QString program = h.folder() + u"mapa \"x\" 'y';$(touch pwned)`touch pwned`|&"_s;
    {
        QFile script(program);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"${0%/*}/args.part\"\n"
                     "mv \"${0%/*}/args.part\" \"${0%/*}/args\"\n");
    }
    QVERIFY(QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner));
    const QByteArray parameters = "\"$(touch pwned)\" ';' `touch pwned` a;touch pwned 'b c' $HOME";
    h.writeSettings(SettingsText()
                        .section("Settings")
                        .set("StartApplication", 1)
                        .set("RS232Connect", 0)
                        .programs({{"Mapa", program.toUtf8(), parameters}}));

    // The configurator takes the entry in, looks up its icon and stores it unchanged.
    {
        ConfiguratorFixture f;
        FileProgramIcon icons;
        f.iconSource = &icons;
        f.open(h.dir.path());
        f.window->OKClick();
        QCOMPARE(f.ended->count(), 1);
    }
    QVERIFY(h.settings().contains("Path[0]=" + program.toUtf8() + "\r\nParameters[0]=" + parameters + "\r\n"));

    // The launcher starts the program directly with its parameters split as words, nothing expanded.
    SystemShellOpen shell;
    h.realShell = &shell;
    h.create().FormCreate();
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(h.folder() + u"args"_s), 20000);
    QFile args(h.folder() + u"args"_s);
    QVERIFY(args.open(QIODevice::ReadOnly));
    QCOMPARE(args.readAll(), QByteArray("$(touch pwned)\n;\n`touch\npwned`\na;touch\npwned\nb c\n$HOME\n"));
    QVERIFY(!QFile::exists(h.folder() + u"pwned"_s));
    QVERIFY(!QFile::exists(u"pwned"_s));
    QVERIFY2(h.prompts.shown.isEmpty(), qPrintable(h.prompts.shown.value(0).text));
}

void TestHostileSettings::aHugeFileIsRefused()
{
    // Sparse: huge to a reader, nothing on the disk. Both programs say which file, and neither
    // tries to take it in.
    const auto makeHuge = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.resize(SettingsStorage::MaxFileSize + 1);
    };
    {
        LauncherHarness h;
        QVERIFY(makeHuge(h.settingsPath()));
        h.start();
        QVERIFY(!h.prompts.shown.isEmpty());
        QCOMPARE(h.prompts.shown[0].text, u"Unable to write to "_s + QDir::toNativeSeparators(h.settingsPath()) + u'.');
    }
    ConfiguratorFixture f;
    QVERIFY(makeHuge(f.settingsPath()));
    f.open();
    QCOMPARE(f.prompts.shown.size(), 1);
    QCOMPARE(f.prompts.shown[0].text, u"Unable to write to "_s + QDir::toNativeSeparators(f.settingsPath()) + u'.');
    QCOMPARE(QFileInfo(f.settingsPath()).size(), SettingsStorage::MaxFileSize + 1);
}

QTEST_MAIN(TestHostileSettings)
#include "TestHostileSettings.moc"
