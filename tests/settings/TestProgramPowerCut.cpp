#include <cstdio>
#include <cstring>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSpinBox>
#include <QTest>
#include <QThread>

#include "configurator/TMain.h"
#include "settings/SettingsFile.h"
#include "support/FakeFileDialogs.h"
#include "support/FakeReceiverPort.h"
#include "support/FakeSerialPortNames.h"
#include "support/LauncherHarness.h"
#include "support/SettingsText.h"

using namespace Qt::StringLiterals;

// The launcher's close and the configurator's OK killed at random moments, as a power cut would.
// The killed writers are this executable run again with a writer's argument.
class TestProgramPowerCut final : public QObject
{
    Q_OBJECT

private slots:
    void launcherCloseKeepsEveryKeyWhole();
    void configuratorSaveKeepsTheWholeFile();
};

namespace {

const QSize Screen(1024, 768);
const QRect Geometries[] = {{10, 20, 300, 250}, {400, 300, 520, 410}};

// One run of the launcher in tray-only mode, its window placed at geometry before it closes.
void closeLauncher(const QString& folder, const QRect& geometry)
{
    LauncherHarness seams;
    seams.screen = Screen;
    Launcher::TMain& main = seams.create(folder);
    main.FormCreate();
    main.show();
    // Placed by its outer edge and sized by its client area, as a window manager does.
    main.move(geometry.topLeft());
    main.resize(geometry.size() - (main.frameGeometry().size() - main.size()));
    QCoreApplication::processEvents();
    main.FormClose();
}

// One run of the configurator: loads the file, flips a switch and the interval, presses OK.
void saveConfigurator(const QString& folder)
{
    FakePrompts prompts;
    FakeSerialPortNames ports;
    FakeProgramIcon icons;
    FakeFileDialogs files;
    FakeReceiverPort receiver;
    Configurator::TMain window(prompts, ports, icons, files, receiver, folder);
    window.FormCreate();
    auto* cr = window.findChild<QCheckBox*>(u"CR"_s);
    auto* interval = window.findChild<QSpinBox*>(u"Interval"_s);
    cr->setChecked(!cr->isChecked());
    interval->setValue(interval->value() == 7 ? 9 : 7);
    window.OKClick();
}

// A file as the configurator leaves it with full lists, so that one save takes a while.
SettingsText fullSettings()
{
    QByteArrayList commands;
    QList<SettingsText::Program> programs;
    for (int i = 0; i < 255; ++i) {
        const QByteArray n = QByteArray::number(i);
        commands.append("$PMTK" + n + ",1,2,3,4,5");
        programs.append({"Mapa " + n, "/opt/mapa/mapa" + n, "--mapa " + n});
    }
    return SettingsText()
        .section("Settings")
        .set("RS232Connect", 1)
        .set("RS232Port", "COM1")
        .set("RS232BaudRate", 4800)
        .set("CR", 1)
        .set("LF", 1)
        .set("SendBefore", 1)
        .set("StartApplication", 1)
        .set("Interval", 9)
        .set("SendAfter", 1)
        .commands("SendBefore", commands)
        .commands("SendAfter", commands)
        .programs(programs);
}

// Runs this executable as a writer on folder and kills it at a random moment of its next two
// passes, whatever a pass takes on this machine and build.
bool killWriterAtRandom(const char* mode, const QString& folder)
{
    QProcess writer;
    writer.setStandardErrorFile(QProcess::nullDevice());
    writer.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(mode), folder});
    if (!writer.waitForReadyRead(20000)) {
        return false;
    }
    const QList<QByteArray> ready = writer.readLine().trimmed().split(' ');
    const quint32 passUs = ready.value(1).toUInt();
    QThread::usleep(QRandomGenerator::global()->bounded(2 * passUs + 1));
    writer.kill();
    return writer.waitForFinished(20000);
}

} // namespace

void TestProgramPowerCut::launcherCloseKeepsEveryKeyWhole()
{
    const ScenarioFolder scenario;
    QVERIFY(scenario.dir.isValid());
    const QString folder = scenario.folder();
    // The configuration, and the geometry at another screen size.
    const SettingsText before = SettingsText()
                                    .section("Settings")
                                    .set("StartApplication", 0)
                                    .set("Interval", 5)
                                    .window(QSize(800, 600), QRect(1, 2, 3, 4));
    scenario.writeSettings(before);

    // Each close writes what the window shows, so two closes give the two whole values of each key.
    closeLauncher(folder, Geometries[0]);
    QCOMPARE(scenario.settings(), SettingsText(before).window(Screen, Geometries[0]).bytes());
    closeLauncher(folder, Geometries[1]);
    QCOMPARE(scenario.settings(), SettingsText(before).window(Screen, Geometries[1]).bytes());

    const QByteArray section = "Window 1024x768";
    const std::pair<QByteArray, int (QRect::*)() const> keys[]
        = {{"Left", &QRect::left}, {"Top", &QRect::top}, {"Width", &QRect::width}, {"Height", &QRect::height}};
    QSet<QByteArray> seen;
    for (int cut = 0; cut < 100; ++cut) {
        QVERIFY2(killWriterAtRandom("--close-launcher", folder), "the launcher did not start or end");
        SettingsText expected = before;
        expected.section(section);
        const SettingsFile settings(scenario.settingsPath());
        for (const auto& [key, value] : keys) {
            const int stored = settings.readInteger(section, key, -1);
            QVERIFY2(stored == (Geometries[0].*value)() || stored == (Geometries[1].*value)(), key.constData());
            expected.set(key, stored);
        }
        QCOMPARE(scenario.settings(), expected.bytes());
        seen.insert(expected);
    }
    // The cuts fell at different moments of the writer's loop, not all before its first write.
    QVERIFY(seen.size() > 1);
}

void TestProgramPowerCut::configuratorSaveKeepsTheWholeFile()
{
    const ScenarioFolder scenario;
    QVERIFY(scenario.dir.isValid());
    scenario.writeSettings(fullSettings());
    saveConfigurator(scenario.folder());
    const QByteArray first = scenario.settings();
    saveConfigurator(scenario.folder());
    const QByteArray second = scenario.settings();
    QVERIFY(first != second);
    QVERIFY(first.contains("Interval=7") && second.contains("Interval=9"));

    QSet<QByteArray> seen;
    for (int cut = 0; cut < 100; ++cut) {
        QVERIFY2(killWriterAtRandom("--save-configurator", scenario.folder()), "the configurator did not start or end");
        const QByteArray bytes = scenario.settings();
        QVERIFY2(bytes == first || bytes == second, "the settings file holds neither whole save");
        seen.insert(bytes);
    }
    QCOMPARE(seen.size(), 2);
}

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    if (argc == 3
        && (std::strcmp(argv[1], "--close-launcher") == 0 || std::strcmp(argv[1], "--save-configurator") == 0)) {
        const bool launcher = std::strcmp(argv[1], "--close-launcher") == 0;
        const QString folder = QFile::decodeName(argv[2]);
        const auto pass = [&](unsigned number) {
            if (launcher) {
                closeLauncher(folder, Geometries[number % 2]);
            } else {
                saveConfigurator(folder);
            }
        };
        // Ready once a whole pass has been written, telling how long it took.
        QElapsedTimer clock;
        clock.start();
        pass(0);
        std::printf("ready %lld\n", static_cast<long long>(clock.nsecsElapsed() / 1000));
        std::fflush(stdout);
        for (unsigned number = 1;; ++number) {
            pass(number);
        }
    }
    TestProgramPowerCut test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestProgramPowerCut.moc"
