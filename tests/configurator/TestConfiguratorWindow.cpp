#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>

#include "ConfiguratorFixture.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

using namespace Qt::StringLiterals;
namespace Keys = SettingsKeys;

namespace {

const QByteArrayList SettingsOrder = {Keys::RS232Connect,
                                      Keys::RS232Port,
                                      Keys::RS232BaudRate,
                                      Keys::CR,
                                      Keys::LF,
                                      Keys::SendBefore,
                                      Keys::StartApplication,
                                      Keys::Interval,
                                      Keys::SendAfter};

// Every [Settings] value as stored, in the order the configurator writes them.
QByteArrayList storedSettings(const QString& path)
{
    const SettingsFile file(path);
    QByteArrayList values;
    for (const QByteArray& key : SettingsOrder) {
        values.append(file.readString(Keys::Settings, key, "<missing>"));
    }
    return values;
}

// Enabled only while Connect is checked.
const char* const ConnectDependents[] = {"Port",
                                         "BaudRate",
                                         "CR",
                                         "LF",
                                         "SendBefore",
                                         "SendAfter",
                                         "SendBeforeText",
                                         "SendBeforeAdd",
                                         "SendBeforeCommands",
                                         "SendAfterText",
                                         "SendAfterAdd",
                                         "SendAfterCommands"};

} // namespace

class TestConfiguratorWindow final : public QObject
{
    Q_OBJECT

private slots:
    void noFileShowsDefaultsAndOkCreatesEveryKey();
    void loadsStoredValues_data();
    void loadsStoredValues();
    void fullFileRoundTrips();
    void connectOffDisablesItsControlsButSavesThem();
    void startApplicationGovernsOnlyItsControls();
    void leavingWritesNothing_data();
    void leavingWritesNothing();
    void failedWriteKeepsWindowOpen_data();
    void failedWriteKeepsWindowOpen();
    void helpShowsNotice();
};

void TestConfiguratorWindow::noFileShowsDefaultsAndOkCreatesEveryKey()
{
    ConfiguratorFixture f;
    f.open();

    for (const char* box : {"Connect", "CR", "LF", "SendBefore", "StartApplication", "SendAfter"}) {
        QVERIFY2(f.find<QCheckBox>(box)->isChecked(), box);
    }
    for (const char* control : ConnectDependents) {
        QVERIFY2(f.find<QWidget>(control)->isEnabled(), control);
    }
    for (const char* control : {"ApplicationList", "ApplicationAdd", "Interval"}) {
        QVERIFY2(f.find<QWidget>(control)->isEnabled(), control);
    }
    for (const char* control : {"SendBeforeEdit", "SendBeforeDelete", "ApplicationEdit", "ApplicationDelete"}) {
        QVERIFY2(!f.find<QWidget>(control)->isEnabled(), control);
    }
    QCOMPARE(f.find<QComboBox>("Port")->currentText(), u"COM1"_s);
    QCOMPARE(f.find<QComboBox>("BaudRate")->currentText(), u"9600"_s);
    QCOMPARE(f.find<QSpinBox>("Interval")->value(), 5);
    for (const char* list : {"SendBeforeCommands", "ApplicationList", "SendAfterCommands"}) {
        QCOMPARE(f.find<QTableWidget>(list)->rowCount(), 0);
    }
    QVERIFY(!QFile::exists(f.iniPath()));

    QTest::mouseClick(f.find<QPushButton>("OK"), Qt::LeftButton);

    QCOMPARE(f.iniBytes(),
             ConfiguratorFixture::ini({"[Settings]",
                                       "RS232Connect=1",
                                       "RS232Port=COM1",
                                       "RS232BaudRate=9600",
                                       "CR=1",
                                       "LF=1",
                                       "SendBefore=1",
                                       "StartApplication=1",
                                       "Interval=5",
                                       "SendAfter=1",
                                       "[SendBefore]",
                                       "Count=0",
                                       "[Application]",
                                       "Count=0",
                                       "[SendAfter]",
                                       "Count=0"}));
    QCOMPARE(f.ended->count(), 1);
    QVERIFY(f.prompts.shown.isEmpty());
}

void TestConfiguratorWindow::loadsStoredValues_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QStringList>("ports");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("baudRate");
    QTest::addColumn<int>("interval");
    QTest::addColumn<QString>("error");

    const QStringList com1com3 = {u"COM1"_s, u"COM3"_s};
    QTest::newRow("stored port") << QByteArray("RS232Port=COM3") << com1com3 << u"COM3"_s << u"9600"_s << 5
                                 << QString();
    QTest::newRow("port in other case") << QByteArray("RS232Port=com3") << com1com3 << u"COM1"_s << u"9600"_s << 5
                                        << QString();
    QTest::newRow("unlisted port, no COM1")
        << QByteArray("RS232Port=COM7") << QStringList {u"COM2"_s} << QString() << u"9600"_s << 5 << QString();
    QTest::newRow("listed baud rate") << QByteArray("RS232BaudRate=115200") << com1com3 << u"COM1"_s << u"115200"_s << 5
                                      << QString();
    QTest::newRow("unlisted baud rate") << QByteArray("RS232BaudRate=1000") << com1com3 << u"COM1"_s << u"9600"_s << 5
                                        << QString();
    QTest::newRow("baud rate not a number") << QByteArray("RS232BaudRate=fast") << com1com3 << u"COM1"_s << u"9600"_s
                                            << 5 << u"'fast' is not a valid integer value."_s;
    QTest::newRow("empty baud rate") << QByteArray("RS232BaudRate=") << com1com3 << u"COM1"_s << u"9600"_s << 5
                                     << u"'' is not a valid integer value."_s;
    QTest::newRow("interval 0") << QByteArray("Interval=0") << com1com3 << u"COM1"_s << u"9600"_s << 1 << QString();
    QTest::newRow("interval 75") << QByteArray("Interval=75") << com1com3 << u"COM1"_s << u"9600"_s << 60 << QString();
    QTest::newRow("interval abc") << QByteArray("Interval=abc") << com1com3 << u"COM1"_s << u"9600"_s << 5 << QString();
}

void TestConfiguratorWindow::loadsStoredValues()
{
    QFETCH(QByteArray, line);
    QFETCH(QStringList, ports);
    QFETCH(QString, port);
    QFETCH(QString, baudRate);
    QFETCH(int, interval);
    QFETCH(QString, error);

    ConfiguratorFixture f;
    f.ports.list = ports;
    f.writeIni(ConfiguratorFixture::ini({"[Settings]", line, "[SendBefore]", "Count=1", "Command[0]=AT+ON"}));
    f.open();

    QCOMPARE(f.find<QComboBox>("Port")->currentText(), port);
    QCOMPARE(f.find<QComboBox>("BaudRate")->currentText(), baudRate);
    QCOMPARE(f.find<QSpinBox>("Interval")->value(), interval);
    // Whatever the [Settings] values, the rest of the file is loaded and the rules applied.
    QCOMPARE(f.find<QTableWidget>("SendBeforeCommands")->rowCount(), 1);
    QVERIFY(f.find<QLineEdit>("SendBeforeText")->isEnabled());
    if (error.isEmpty()) {
        QVERIFY(f.prompts.shown.isEmpty());
    } else {
        QCOMPARE(f.prompts.shown.size(), 1);
        QCOMPARE(f.prompts.shown.at(0).text, error);
        QCOMPARE(f.prompts.shown.at(0).caption, u"Trovenix - Konfigurator"_s);
        QCOMPARE(f.prompts.shown.at(0).icon, Prompts::Icon::Error);
    }

    QTest::mouseClick(f.find<QPushButton>("OK"), Qt::LeftButton);
    const SettingsFile saved(f.iniPath());
    QCOMPARE(saved.readString(Keys::Settings, Keys::RS232Port, "<missing>"), port.toUtf8());
    QCOMPARE(saved.readString(Keys::Settings, Keys::RS232BaudRate, "<missing>"), baudRate.toUtf8());
    QCOMPARE(saved.readInteger(Keys::Settings, Keys::Interval, -1), interval);
    QCOMPARE(Keys::readCommandList(saved, Keys::SendBeforeSection), QByteArrayList {"AT+ON"});
}

void TestConfiguratorWindow::fullFileRoundTrips()
{
    ConfiguratorFixture f;
    f.writeIni(ConfiguratorFixture::ini({"[Settings]",
                                         "RS232Connect=1",
                                         "RS232Port=COM3",
                                         "RS232BaudRate=4800",
                                         "CR=1",
                                         "LF=0",
                                         "SendBefore=1",
                                         "StartApplication=0",
                                         "Interval=12",
                                         "SendAfter=1",
                                         "[Window 1024x768]",
                                         "Left=10",
                                         "Top=20",
                                         "Width=300",
                                         "Height=250",
                                         "[SendBefore]",
                                         "Count=2",
                                         "Command[0]=$PSRF100,1,4800,8,1,0*0E",
                                         "Command[1]=włącz odbiornik",
                                         "[Application]",
                                         "Count=3",
                                         "Name[0]=Nawigacja",
                                         "Path[0]=/opt/nawigacja/start",
                                         "Parameters[0]=--pełny-ekran",
                                         "Name[1]=Mapa",
                                         "Path[1]=C:\\Program Files\\Mapa\\mapa.exe",
                                         "Parameters[1]=",
                                         "Name[2]=Żółw",
                                         "Path[2]=/usr/bin/zolw",
                                         "Parameters[2]=-a -b",
                                         "[SendAfter]",
                                         "Count=1",
                                         "Command[0]=AT+OFF"}));
    const QByteArrayList settingsBefore = storedSettings(f.iniPath());
    const SettingsFile before(f.iniPath());
    const QByteArrayList sendBefore = Keys::readCommandList(before, Keys::SendBeforeSection);
    const QList<Keys::ApplicationEntry> applications = Keys::readApplicationList(before);
    const QByteArrayList sendAfter = Keys::readCommandList(before, Keys::SendAfterSection);
    QCOMPARE(applications.size(), 3);

    f.open();
    QTest::mouseClick(f.find<QPushButton>("OK"), Qt::LeftButton);

    const SettingsFile after(f.iniPath());
    QCOMPARE(storedSettings(f.iniPath()), settingsBefore);
    QCOMPARE(Keys::readCommandList(after, Keys::SendBeforeSection), sendBefore);
    QCOMPARE(Keys::readApplicationList(after), applications);
    QCOMPARE(Keys::readCommandList(after, Keys::SendAfterSection), sendAfter);
    QVERIFY(f.iniBytes().contains(
        ConfiguratorFixture::ini({"[Window 1024x768]", "Left=10", "Top=20", "Width=300", "Height=250"})));
    QCOMPARE(f.ended->count(), 1);
}

void TestConfiguratorWindow::connectOffDisablesItsControlsButSavesThem()
{
    ConfiguratorFixture f;
    f.writeIni(ConfiguratorFixture::ini({"[Settings]",
                                         "RS232Connect=0",
                                         "RS232Port=COM3",
                                         "RS232BaudRate=19200",
                                         "CR=0",
                                         "LF=1",
                                         "SendBefore=1",
                                         "SendAfter=0",
                                         "[SendBefore]",
                                         "Count=1",
                                         "Command[0]=AT+ON",
                                         "[SendAfter]",
                                         "Count=1",
                                         "Command[0]=AT+OFF"}));
    f.open();

    QVERIFY(!f.find<QCheckBox>("Connect")->isChecked());
    for (const char* control : ConnectDependents) {
        QVERIFY2(!f.find<QWidget>(control)->isEnabled(), control);
    }
    for (const char* control :
         {"Connect", "StartApplication", "ApplicationList", "ApplicationAdd", "Interval", "OK", "Cancel", "Help"}) {
        QVERIFY2(f.find<QWidget>(control)->isEnabled(), control);
    }

    QTest::mouseClick(f.find<QPushButton>("OK"), Qt::LeftButton);
    const QByteArrayList expected = {"0", "COM3", "19200", "0", "1", "1", "1", "5", "0"};
    QCOMPARE(storedSettings(f.iniPath()), expected);
    const SettingsFile saved(f.iniPath());
    QCOMPARE(Keys::readCommandList(saved, Keys::SendBeforeSection), QByteArrayList {"AT+ON"});
    QCOMPARE(Keys::readCommandList(saved, Keys::SendAfterSection), QByteArrayList {"AT+OFF"});
}

void TestConfiguratorWindow::startApplicationGovernsOnlyItsControls()
{
    ConfiguratorFixture f;
    f.open();
    const QStringList governed = {u"ApplicationList"_s, u"ApplicationAdd"_s, u"Interval"_s};
    const QStringList editors = {u"SendBeforeText"_s,
                                 u"SendBeforeAdd"_s,
                                 u"SendBeforeCommands"_s,
                                 u"SendAfterText"_s,
                                 u"SendAfterAdd"_s,
                                 u"SendAfterCommands"_s};
    const auto enabled = [&](const QStringList& names) {
        QList<bool> states;
        for (const QString& name : names) {
            states.append(f.window->findChild<QWidget*>(name)->isEnabled());
        }
        return states;
    };
    const QList<bool> allOn(6, true);

    QTest::mouseClick(f.find<QCheckBox>("StartApplication"), Qt::LeftButton);
    QCOMPARE(enabled(governed), QList<bool>(3, false));
    QCOMPARE(enabled(editors), allOn);
    QTest::mouseClick(f.find<QCheckBox>("StartApplication"), Qt::LeftButton);
    QCOMPARE(enabled(governed), QList<bool>(3, true));

    // The rules switch controls on and off but never change a check state.
    QTest::mouseClick(f.find<QCheckBox>("Connect"), Qt::LeftButton);
    QCOMPARE(enabled(editors), QList<bool>(6, false));
    QVERIFY(f.find<QCheckBox>("SendBefore")->isChecked());
    QVERIFY(f.find<QCheckBox>("SendAfter")->isChecked());
    QTest::mouseClick(f.find<QCheckBox>("Connect"), Qt::LeftButton);
    QCOMPARE(enabled(editors), allOn);
}

void TestConfiguratorWindow::leavingWritesNothing_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("Anuluj") << u"Anuluj"_s;
    QTest::newRow("Esc") << u"Esc"_s;
    QTest::newRow("close button") << u"close"_s;
}

void TestConfiguratorWindow::leavingWritesNothing()
{
    QFETCH(QString, way);
    ConfiguratorFixture f;
    // Written by hand, so that any rewrite would show in the bytes.
    const QByteArray original = "[Settings]\nRS232Connect=1\n[SendBefore]\nCount=1\nCommand[0]=AT\n";
    f.writeIni(original);
    f.open();

    QTest::mouseClick(f.find<QCheckBox>("CR"), Qt::LeftButton);
    QTest::keyClicks(f.find<QLineEdit>("SendBeforeText"), u"AT+X"_s);
    QTest::keyClick(f.find<QLineEdit>("SendBeforeText"), Qt::Key_Return);
    QCOMPARE(f.find<QTableWidget>("SendBeforeCommands")->rowCount(), 2);

    if (way == u"Anuluj"_s) {
        QTest::mouseClick(f.find<QPushButton>("Cancel"), Qt::LeftButton);
    } else if (way == u"Esc"_s) {
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        QTest::keyClick(f.find<QLineEdit>("SendBeforeText"), Qt::Key_Escape);
    } else {
        QVERIFY(f.window->close());
    }

    QCOMPARE(f.ended->count(), 1);
    QCOMPARE(f.iniBytes(), original);
}

void TestConfiguratorWindow::failedWriteKeepsWindowOpen_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::newRow("read-only file") << u"read-only"_s;
    // The two below stop root as well.
    QTest::newRow("a folder in the file's place") << u"folder"_s;
    QTest::newRow("folder missing") << u"missing"_s;
}

void TestConfiguratorWindow::failedWriteKeepsWindowOpen()
{
    QFETCH(QString, obstacle);
    ConfiguratorFixture f;
    const QByteArray original = ConfiguratorFixture::ini({"[Settings]", "RS232Connect=1"});
    QString folder = f.dir.path();
    if (obstacle == u"read-only"_s) {
        f.writeIni(original);
        QFile::setPermissions(f.iniPath(), QFile::ReadOwner);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        if (QFile probe(f.iniPath()); probe.open(QIODevice::Append)) {
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QSKIP("file permissions do not bind this user");
        }
    } else if (obstacle == u"folder"_s) {
        QVERIFY(QDir(folder).mkdir(u"Trovenix.ini"_s));
    } else {
        folder = f.dir.filePath(u"missing"_s);
    }
    f.open(folder);

    QTest::mouseClick(f.find<QPushButton>("OK"), Qt::LeftButton);

    QFile::setPermissions(f.dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(f.prompts.shown.size(), 1);
    QCOMPARE(f.prompts.shown.at(0).text, u"Unable to write to %1."_s.arg(QDir(folder).filePath(u"Trovenix.ini"_s)));
    QCOMPARE(f.prompts.shown.at(0).caption, u"Trovenix - Konfigurator"_s);
    QCOMPARE(f.prompts.shown.at(0).icon, Prompts::Icon::Error);
    QCOMPARE(f.ended->count(), 0);
    QVERIFY(f.window->isVisible());
    if (obstacle == u"read-only"_s) {
        QCOMPARE(f.iniBytes(), original);
    }

    // Once the obstacle is gone, OK saves and ends.
    if (obstacle == u"folder"_s) {
        QVERIFY(QDir(folder).rmdir(u"Trovenix.ini"_s));
        QTest::mouseClick(f.find<QPushButton>("OK"), Qt::LeftButton);
        QCOMPARE(f.ended->count(), 1);
        QVERIFY(f.iniBytes().startsWith("[Settings]\r\nRS232Connect=1\r\nRS232Port=COM1\r\n"));
    }
}

void TestConfiguratorWindow::helpShowsNotice()
{
    ConfiguratorFixture f;
    f.open();
    QTest::mouseClick(f.find<QPushButton>("Help"), Qt::LeftButton);

    QCOMPARE(f.prompts.shown.size(), 1);
    QCOMPARE(f.prompts.shown.at(0).text, u"Będzie w następnej wersji"_s);
    QCOMPARE(f.prompts.shown.at(0).caption, u"Trovenix - Konfigurator"_s);
    QCOMPARE(f.prompts.shown.at(0).icon, Prompts::Icon::None);
    QCOMPARE(f.prompts.shown.at(0).buttons, Prompts::Buttons::Ok);
    QCOMPARE(f.ended->count(), 0);
    QVERIFY(!QFile::exists(f.iniPath()));
}

QTEST_MAIN(TestConfiguratorWindow)
#include "TestConfiguratorWindow.moc"
