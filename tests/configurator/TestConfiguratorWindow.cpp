#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>

#include "configurator/ConfiguratorFixture.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsLists.h"
#include "support/SettingsText.h"

using namespace Qt::StringLiterals;
namespace Keys = SettingsKeys;
namespace Lists = SettingsLists;

namespace {

const QByteArrayList SettingsOrder = {Keys::RS232Connect.key,
                                      Keys::RS232Port.key,
                                      Keys::RS232BaudRate.key,
                                      Keys::CR.key,
                                      Keys::LF.key,
                                      Keys::SendBefore.key,
                                      Keys::StartApplication.key,
                                      Keys::Interval.key,
                                      Keys::SendAfter.key};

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
                                         "SendBeforeInsert",
                                         "SendAfterText",
                                         "SendAfterAdd",
                                         "SendAfterCommands",
                                         "SendAfterInsert",
                                         "CheckReceiver"};

} // namespace

class TestConfiguratorWindow final : public QObject
{
    Q_OBJECT

private slots:
    void noFileShowsDefaultsAndOkCreatesEveryKey();
    void loadsStoredValues_data();
    void loadsStoredValues();
    void choosingAnotherItemWritesIt();
    void portListShowsDescriptions();
    void aLongStoredPortNameCanBeRead();
    void escapeClosesAnOpenListFirst_data();
    void escapeClosesAnOpenListFirst();
    void pasteKeepsTheFirstLine_data();
    void pasteKeepsTheFirstLine();
    void pastedCommandSavesOneLine();
    void tabWalksTheWindowWithoutSelecting();
    void typedIntervalIsBroughtIntoRange_data();
    void typedIntervalIsBroughtIntoRange();
    void listsTakeInsertAndDelete();
    void fullFileRoundTrips();
    void okKeepsTheBytesOfWhatNobodyChanged();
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
    QVERIFY(!QFile::exists(f.settingsPath()));

    QTest::mouseClick(f.find<QPushButton>("OK"), Qt::LeftButton);

    QCOMPARE(f.settings(),
             SettingsText()
                 .section("Settings")
                 .set("RS232Connect", 1)
                 .set("RS232Port", "COM1")
                 .set("RS232BaudRate", 9600)
                 .set("CR", 1)
                 .set("LF", 1)
                 .set("SendBefore", 1)
                 .set("StartApplication", 1)
                 .set("Interval", 5)
                 .set("SendAfter", 1)
                 .commands("SendBefore", {})
                 .programs({})
                 .commands("SendAfter", {})
                 .bytes());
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
    // What OK writes back without an edit, where it differs from what the boxes show.
    QTest::addColumn<QString>("savedPort");

    const QStringList com1com3 = {u"COM1"_s, u"COM3"_s};
    QTest::newRow("stored port") << QByteArray("RS232Port=COM3") << com1com3 << u"COM3"_s << u"9600"_s << 5 << QString()
                                 << u"COM3"_s;
    QTest::newRow("port in other case") << QByteArray("RS232Port=com3") << com1com3 << u"COM3"_s << u"9600"_s << 5
                                        << QString() << u"com3"_s;
    QTest::newRow("unlisted port, no COM1") << QByteArray("RS232Port=COM7") << QStringList {u"COM2"_s} << u"COM7"_s
                                            << u"9600"_s << 5 << QString() << u"COM7"_s;
    QTest::newRow("unplugged adapter by id")
        << QByteArray("RS232Port=/dev/serial/by-id/usb-u-blox_GNSS-if00") << QStringList {u"/dev/ttyS0"_s}
        << u"/dev/serial/by-id/usb-u-blox_GNSS-if00"_s << u"9600"_s << 5 << QString()
        << u"/dev/serial/by-id/usb-u-blox_GNSS-if00"_s;
    QTest::newRow("pseudo-terminal, no ports") << QByteArray("RS232Port=/dev/pts/7") << QStringList() << u"/dev/pts/7"_s
                                               << u"9600"_s << 5 << QString() << u"/dev/pts/7"_s;
    QTest::newRow("short name of an earlier version")
        << QByteArray("RS232Port=ttyUSB0") << QStringList {u"/dev/ttyS0"_s, u"/dev/ttyUSB0"_s} << u"/dev/ttyUSB0"_s
        << u"9600"_s << 5 << QString() << u"ttyUSB0"_s;
    QTest::newRow("empty port, no ports")
        << QByteArray("RS232Port=") << QStringList() << QString() << u"9600"_s << 5 << QString() << QString();
    QTest::newRow("listed baud rate") << QByteArray("RS232BaudRate=115200") << com1com3 << u"COM1"_s << u"115200"_s << 5
                                      << QString() << u"COM1"_s;
    QTest::newRow("unlisted baud rate") << QByteArray("RS232BaudRate=1000") << com1com3 << u"COM1"_s << u"1000"_s << 5
                                        << QString() << u"COM1"_s;
    QTest::newRow("receiver's own baud rate")
        << QByteArray("RS232BaudRate=460800") << com1com3 << u"COM1"_s << u"460800"_s << 5 << QString() << u"COM1"_s;
    QTest::newRow("baud rate not a number") << QByteArray("RS232BaudRate=fast") << com1com3 << u"COM1"_s << u"fast"_s
                                            << 5 << u"'fast' is not a valid integer value."_s << u"COM1"_s;
    QTest::newRow("empty baud rate") << QByteArray("RS232BaudRate=") << com1com3 << u"COM1"_s << u"9600"_s << 5
                                     << u"'' is not a valid integer value."_s << u"COM1"_s;
    QTest::newRow("interval 0") << QByteArray("Interval=0") << com1com3 << u"COM1"_s << u"9600"_s << 1 << QString()
                                << u"COM1"_s;
    QTest::newRow("interval 75") << QByteArray("Interval=75") << com1com3 << u"COM1"_s << u"9600"_s << 60 << QString()
                                 << u"COM1"_s;
    QTest::newRow("interval abc") << QByteArray("Interval=abc") << com1com3 << u"COM1"_s << u"9600"_s << 5 << QString()
                                  << u"COM1"_s;
}

void TestConfiguratorWindow::loadsStoredValues()
{
    QFETCH(QByteArray, line);
    QFETCH(QStringList, ports);
    QFETCH(QString, port);
    QFETCH(QString, baudRate);
    QFETCH(int, interval);
    QFETCH(QString, error);
    QFETCH(QString, savedPort);

    ConfiguratorFixture f;
    f.ports.list = ports;
    f.writeSettings(SettingsText().section("Settings").line(line).commands("SendBefore", {"AT+ON"}));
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
    const SettingsFile saved(f.settingsPath());
    QCOMPARE(saved.readString(Keys::Settings, Keys::RS232Port.key, "<missing>"), savedPort.toUtf8());
    QCOMPARE(saved.readString(Keys::Settings, Keys::RS232BaudRate.key, "<missing>"), baudRate.toUtf8());
    QCOMPARE(saved.readInteger(Keys::Settings, Keys::Interval.key, -1), interval);
    QCOMPARE(Lists::readCommandList(saved, CommandList::Before), QByteArrayList {"AT+ON"});
}

void TestConfiguratorWindow::choosingAnotherItemWritesIt()
{
    ConfiguratorFixture f;
    f.ports.list = {u"/dev/ttyS0"_s, u"/dev/ttyUSB0"_s};
    f.writeSettings(SettingsText().section("Settings").set("RS232Port", "ttyUSB0").set("RS232BaudRate", 460800));
    f.open();
    auto* port = f.find<QComboBox>("Port");
    auto* baudRate = f.find<QComboBox>("BaudRate");
    port->setCurrentIndex(port->findText(u"/dev/ttyS0"_s));
    baudRate->setCurrentIndex(baudRate->findText(u"4800"_s));
    // The kept rate stays in the list, so the user can go back to it.
    QVERIFY(baudRate->findText(u"460800"_s) >= 0);

    QTest::mouseClick(f.find<QPushButton>("OK"), Qt::LeftButton);
    const SettingsFile saved(f.settingsPath());
    QCOMPARE(saved.readString(Keys::Settings, Keys::RS232Port.key, ""), "/dev/ttyS0");
    QCOMPARE(saved.readString(Keys::Settings, Keys::RS232BaudRate.key, ""), "4800");
}

void TestConfiguratorWindow::portListShowsDescriptions()
{
    ConfiguratorFixture f;
    const QString byId = u"/dev/serial/by-id/usb-u-blox_AG_-_www.u-blox.com_u-blox_7_-_GPS_GNSS_Receiver-if00"_s;
    f.ports.described = {{u"/dev/ttyACM0"_s, u"u-blox 7 - GPS/GNSS Receiver"_s},
                         {byId, u"u-blox 7 - GPS/GNSS Receiver"_s},
                         {u"/dev/ttyS0"_s, QString()}};
    f.open();
    auto* port = f.find<QComboBox>("Port");
    QCOMPARE(port->count(), 3);
    QCOMPARE(port->itemText(1), byId);
    port->setCurrentIndex(0);
    QCOMPARE(port->currentText(), u"/dev/ttyACM0"_s);

    port->showPopup();
    QAbstractItemView* view = port->view();
    QTRY_VERIFY(view->isVisible());
    // The open list names the device and is wide enough for the longest line.
    QStyleOptionViewItem option;
    option.initFrom(view);
    const QModelIndex first = view->model()->index(0, 0);
    const QSize hint = view->itemDelegate()->sizeHint(option, first);
    QVERIFY(hint.width() > port->fontMetrics().horizontalAdvance(u"/dev/ttyACM0 u-blox 7"_s));
    const int longest = port->fontMetrics().horizontalAdvance(byId);
    QVERIFY2(view->window()->width() > longest, qPrintable(QString::number(view->window()->width())));
    QVERIFY(view->window()->width() > port->width());
    port->hidePopup();
}

void TestConfiguratorWindow::aLongStoredPortNameCanBeRead()
{
    // A link the system does not list, as the README advises: the box is too narrow for it.
    ConfiguratorFixture f;
    const QString byId = u"/dev/serial/by-id/usb-u-blox_AG_-_www.u-blox.com_u-blox_7_-_GPS_GNSS_Receiver-if00"_s;
    f.writeSettings("[Settings]\nRS232Port=" + byId.toUtf8() + "\n");
    f.open();
    auto* port = f.find<QComboBox>("Port");
    QCOMPARE(port->currentText(), byId);
    QVERIFY(port->fontMetrics().horizontalAdvance(byId) > port->width());
    QCOMPARE(port->toolTip(), byId);
    port->showPopup();
    QTRY_VERIFY(port->view()->isVisible());
    QVERIFY2(port->view()->window()->width() > port->fontMetrics().horizontalAdvance(byId),
             qPrintable(QString::number(port->view()->window()->width())));
    port->hidePopup();
    port->setCurrentIndex(0);
    QCOMPARE(port->toolTip(), port->itemText(0));
}

void TestConfiguratorWindow::escapeClosesAnOpenListFirst_data()
{
    QTest::addColumn<QString>("list");
    QTest::newRow("Port") << u"Port"_s;
    QTest::newRow("BaudRate") << u"BaudRate"_s;
}

void TestConfiguratorWindow::escapeClosesAnOpenListFirst()
{
    QFETCH(QString, list);
    ConfiguratorFixture f;
    const QByteArray original = "[Settings]\nRS232Port=COM3\n";
    f.writeSettings(original);
    f.open();
    f.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    auto* box = f.window->findChild<QComboBox*>(list);
    box->setFocus();
    box->showPopup();
    QTRY_VERIFY(box->view()->isVisible());

    QTest::keyClick(box->view(), Qt::Key_Escape);
    QTRY_VERIFY(!box->view()->isVisible());
    QCOMPARE(f.ended->count(), 0);

    QTest::keyClick(box, Qt::Key_Escape);
    QCOMPARE(f.ended->count(), 1);
    QCOMPARE(f.settings(), original);
}

void TestConfiguratorWindow::pasteKeepsTheFirstLine_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("after");

    QTest::newRow("command, LF") << u"SendBeforeText"_s << QString() << 0 << u"AT+ON\nAT+MODE=2"_s << u"AT+ON"_s;
    QTest::newRow("command, CRLF, into text")
        << u"SendAfterText"_s << u"AT+;"_s << 3 << u"OFF\r\nAT+MODE=2\r\n"_s << u"AT+OFF;"_s;
    QTest::newRow("break first") << u"SendBeforeText"_s << u"AT"_s << 2 << u"\r\nX"_s << u"AT"_s;
    QTest::newRow("one line") << u"SendAfterText"_s << u"AT"_s << 2 << u"+ON"_s << u"AT+ON"_s;
    QTest::newRow("program name") << u"ApplicationName"_s << QString() << 0 << u"Nav\n[Window 1024x768]\nLeft=-4000"_s
                                  << u"Nav"_s;
    QTest::newRow("program path") << u"Path"_s << u"/opt/"_s << 5 << u"nav\rx"_s << u"/opt/nav"_s;
    QTest::newRow("program parameters") << u"Parameters"_s << u"-f "_s << 3 << u"a b\nc"_s << u"-f a b"_s;
}

void TestConfiguratorWindow::pasteKeepsTheFirstLine()
{
    QFETCH(QString, box);
    QFETCH(QString, before);
    QFETCH(int, cursor);
    QFETCH(QString, pasted);
    QFETCH(QString, after);

    ConfiguratorFixture f;
    f.open();
    QLineEdit* edit = f.window->findChild<QLineEdit*>(box);
    QVERIFY(edit);
    const auto paste = [&] {
        edit->setText(before);
        edit->setCursorPosition(cursor);
        QGuiApplication::clipboard()->setText(pasted);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit->text(), after);
        edit->setText(pasted);
        QCOMPARE(edit->text(), pasted.section(QRegularExpression(u"[\r\n]"_s), 0, 0));
    };
    if (edit->window() == f.window.get()) {
        paste();
        return;
    }
    QVERIFY(f.withDialog("ApplicationAdd", paste));
}

void TestConfiguratorWindow::pastedCommandSavesOneLine()
{
    ConfiguratorFixture f;
    f.open();
    auto* text = f.find<QLineEdit>("SendBeforeText");
    QGuiApplication::clipboard()->setText(u"AT+ON\r\nAT+MODE=2"_s);
    QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(text, Qt::Key_Return);
    QTest::mouseClick(f.find<QPushButton>("OK"), Qt::LeftButton);
    QVERIFY(f.settings().contains("[SendBefore]\r\nCount=1\r\nCommand[0]=AT+ON\r\n[Application]"));
}

void TestConfiguratorWindow::tabWalksTheWindowWithoutSelecting()
{
    ConfiguratorFixture f;
    f.writeSettings(SettingsText()
                        .commands("SendBefore", {"A", "B"})
                        .programs({{"N", "/bin/sh"}})
                        .commands("SendAfter", {"C", "D"}));
    f.open();
    f.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    auto* before = f.find<QTableWidget>("SendBeforeCommands");
    before->selectRow(1);
    const QStringList order = {u"Connect"_s,
                               u"Port"_s,
                               u"BaudRate"_s,
                               u"CR"_s,
                               u"LF"_s,
                               u"SendBefore"_s,
                               u"SendBeforeInsert"_s,
                               u"SendBeforeText"_s,
                               u"SendBeforeCommands"_s,
                               u"StartApplication"_s,
                               u"ApplicationList"_s,
                               u"SendAfter"_s,
                               u"SendAfterInsert"_s,
                               u"SendAfterText"_s,
                               u"SendAfterCommands"_s,
                               u"CheckReceiver"_s,
                               u"OK"_s,
                               u"Help"_s,
                               u"Cancel"_s,
                               u"Interval"_s};
    const auto selections = [&] {
        QList<QModelIndexList> all;
        for (const char* name : {"SendBeforeCommands", "ApplicationList", "SendAfterCommands"}) {
            all.append(f.find<QTableWidget>(name)->selectionModel()->selectedIndexes());
        }
        return all;
    };
    const QList<QModelIndexList> selected = selections();
    const auto focusName = [] {
        QWidget* focus = QApplication::focusWidget();
        // The spin box's own edit field stands for it.
        while (focus && focus->objectName().isEmpty()) {
            focus = focus->parentWidget();
        }
        return focus ? focus->objectName() : QString();
    };

    f.find<QCheckBox>("Connect")->setFocus(Qt::OtherFocusReason);
    for (int round = 0; round < 2; ++round) {
        for (qsizetype i = 0; i < order.size(); ++i) {
            QCOMPARE(focusName(), order.at(i));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
    }
    QCOMPARE(focusName(), order.first());
    for (int round = 0; round < 2; ++round) {
        for (qsizetype i = order.size(); i > 0; --i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(focusName(), order.at(i - 1));
        }
    }
    QCOMPARE(selections(), selected);
    QCOMPARE(f.ended->count(), 0);
}

void TestConfiguratorWindow::typedIntervalIsBroughtIntoRange_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("saved");
    QTest::newRow("0") << u"0"_s << 1;
    QTest::newRow("emptied") << QString() << 1;
    QTest::newRow("75") << u"75"_s << 60;
    QTest::newRow("many digits") << u"99999999999999999999"_s << 60;
    QTest::newRow("in range") << u"30"_s << 30;
}

void TestConfiguratorWindow::typedIntervalIsBroughtIntoRange()
{
    QFETCH(QString, typed);
    QFETCH(int, saved);
    ConfiguratorFixture f;
    f.open();
    auto* interval = f.find<QSpinBox>("Interval");
    auto* edit = interval->findChild<QLineEdit*>();
    interval->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), typed);

    QTest::mouseClick(f.find<QPushButton>("OK"), Qt::LeftButton);
    QCOMPARE(SettingsFile(f.settingsPath()).readInteger(Keys::Settings, Keys::Interval.key, -1), saved);
}

void TestConfiguratorWindow::listsTakeInsertAndDelete()
{
    ConfiguratorFixture f;
    f.writeSettings(SettingsText().programs({{"N", "/bin/sh"}}));
    f.open();
    for (const auto& [list, text] :
         {std::pair {"SendBeforeCommands", "SendBeforeText"}, std::pair {"SendAfterCommands", "SendAfterText"}}) {
        auto* commands = f.find<QTableWidget>(list);
        f.find<QLineEdit>(text)->setText(u"AT+ON"_s);
        QTest::keyClick(commands, Qt::Key_Insert);
        QCOMPARE(commands->rowCount(), 1);
        QCOMPARE(commands->item(0, 0)->text(), u"AT+ON"_s);
        QTest::keyClick(commands, Qt::Key_Delete);
        QCOMPARE(commands->rowCount(), 1); // nothing selected
        commands->selectRow(0);
        QTest::keyClick(commands, Qt::Key_Delete);
        QCOMPARE(commands->rowCount(), 0);
    }

    auto* programs = f.find<QTableWidget>("ApplicationList");
    bool shown = false;
    QTimer::singleShot(0, [&] {
        shown = f.dialog()->isVisible();
        f.dialog()->reject();
    });
    QTest::keyClick(programs, Qt::Key_Insert);
    QVERIFY(shown);
    programs->selectRow(0);
    QTest::keyClick(programs, Qt::Key_Delete);
    QCOMPARE(programs->rowCount(), 0);

    for (const auto& [button, tip] : {std::pair {"SendBeforeAdd", u"Dodaj polecenie"_s},
                                      std::pair {"SendAfterDelete", u"Usuń zaznaczone polecenie"_s},
                                      std::pair {"ApplicationEdit", u"Zmień zaznaczony program…"_s}}) {
        QCOMPARE(f.find<QToolButton>(button)->toolTip(), tip);
        QCOMPARE(f.find<QToolButton>(button)->focusPolicy(), Qt::NoFocus);
    }
}

void TestConfiguratorWindow::fullFileRoundTrips()
{
    ConfiguratorFixture f;
    const QRect geometry(10, 20, 300, 250);
    f.writeSettings(SettingsText()
                        .section("Settings")
                        .set("RS232Connect", 1)
                        .set("RS232Port", "COM3")
                        .set("RS232BaudRate", 4800)
                        .set("CR", 1)
                        .set("LF", 0)
                        .set("SendBefore", 1)
                        .set("StartApplication", 0)
                        .set("Interval", 12)
                        .set("SendAfter", 1)
                        .window(QSize(1024, 768), geometry)
                        .commands("SendBefore", {"$PSRF100,1,4800,8,1,0*0E", "włącz odbiornik"})
                        .programs({{"Nawigacja", "/opt/nawigacja/start", "--pełny-ekran"},
                                   {"Mapa", "C:\\Program Files\\Mapa\\mapa.exe", ""},
                                   {"Żółw", "/usr/bin/zolw", "-a -b"}})
                        .commands("SendAfter", {"AT+OFF"}));
    const QByteArrayList settingsBefore = storedSettings(f.settingsPath());
    const SettingsFile before(f.settingsPath());
    const QByteArrayList sendBefore = Lists::readCommandList(before, CommandList::Before);
    const QList<Lists::ApplicationEntry> applications = Lists::readApplicationList(before);
    const QByteArrayList sendAfter = Lists::readCommandList(before, CommandList::After);
    QCOMPARE(applications.size(), 3);

    f.open();
    QTest::mouseClick(f.find<QPushButton>("OK"), Qt::LeftButton);

    const SettingsFile after(f.settingsPath());
    QCOMPARE(storedSettings(f.settingsPath()), settingsBefore);
    QCOMPARE(Lists::readCommandList(after, CommandList::Before), sendBefore);
    QCOMPARE(Lists::readApplicationList(after), applications);
    QCOMPARE(Lists::readCommandList(after, CommandList::After), sendAfter);
    QVERIFY(f.settings().contains(SettingsText().window(QSize(1024, 768), geometry).bytes()));
    QCOMPARE(f.ended->count(), 1);
}

void TestConfiguratorWindow::okKeepsTheBytesOfWhatNobodyChanged()
{
    ConfiguratorFixture f;
    QByteArray tooLong = "$PMTK";
    while (tooLong.size() < 3000) {
        tooLong += ",1";
    }
    // windows-1250 bytes ("Łódź", "$PBAD" with two bytes no code page letter), a command longer than
    // a read gives whole and quotes a read takes away: a plain OK writes every one back as it was.
    const QByteArray stored = SettingsText()
                                  .section("Settings")
                                  .set("RS232Connect", 1)
                                  .set("RS232Port",
                                       "/dev/serial/by-id/\xA3\xF3"
                                       "d\x9F")
                                  .set("RS232BaudRate", 4800)
                                  .set("CR", 1)
                                  .set("LF", 0)
                                  .set("SendBefore", 1)
                                  .set("StartApplication", 1)
                                  .set("Interval", 12)
                                  .set("SendAfter", 1)
                                  .commands("SendBefore", {tooLong, "$PBAD\xFF\xFE", "\"  'AT'  \""})
                                  .programs({{"\xA3\xF3"
                                              "d\x9F",
                                              "/opt/\xB3\xF3"
                                              "d\xBC/mapa",
                                              "'--pe\xB3ny'"}})
                                  .commands("SendAfter", {"AT+OFF"});
    f.writeSettings(stored);
    f.open();
    QCOMPARE(f.find<QTableWidget>("SendBeforeCommands")->item(1, 0)->text(), u"$PBAD˙ţ"_s);
    f.prompts.answers = {Prompts::Answer::Yes};
    QTest::mouseClick(f.find<QPushButton>("OK"), Qt::LeftButton);
    QCOMPARE(f.prompts.shown.size(), 1);
    QCOMPARE(f.ended->count(), 1);
    QCOMPARE(f.settings(), stored);

    // What the user edits is written as typed.
    ConfiguratorFixture edited;
    edited.writeSettings(stored);
    edited.open();
    auto* commands = edited.find<QTableWidget>("SendBeforeCommands");
    QTest::mouseClick(
        commands->viewport(), Qt::LeftButton, {}, commands->visualRect(commands->model()->index(1, 0)).center());
    auto* text = edited.find<QLineEdit>("SendBeforeText");
    text->setText(u"$PŁÓDŹ"_s);
    QTest::mouseClick(edited.find<QToolButton>("SendBeforeEdit"), Qt::LeftButton);
    edited.prompts.answers = {Prompts::Answer::Yes};
    QTest::mouseClick(edited.find<QPushButton>("OK"), Qt::LeftButton);
    QCOMPARE(edited.ended->count(), 1);
    QByteArray expected = stored;
    expected.replace("$PBAD\xFF\xFE", u"$PŁÓDŹ"_s.toUtf8());
    QCOMPARE(edited.settings(), expected);
}

void TestConfiguratorWindow::connectOffDisablesItsControlsButSavesThem()
{
    ConfiguratorFixture f;
    f.writeSettings(SettingsText()
                        .section("Settings")
                        .set("RS232Connect", 0)
                        .set("RS232Port", "COM3")
                        .set("RS232BaudRate", 19200)
                        .set("CR", 0)
                        .set("LF", 1)
                        .set("SendBefore", 1)
                        .set("SendAfter", 0)
                        .commands("SendBefore", {"AT+ON"})
                        .commands("SendAfter", {"AT+OFF"}));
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
    QCOMPARE(storedSettings(f.settingsPath()), expected);
    const SettingsFile saved(f.settingsPath());
    QCOMPARE(Lists::readCommandList(saved, CommandList::Before), QByteArrayList {"AT+ON"});
    QCOMPARE(Lists::readCommandList(saved, CommandList::After), QByteArrayList {"AT+OFF"});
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
    f.writeSettings(original);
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
    QCOMPARE(f.settings(), original);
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
    const QByteArray original = SettingsText().section("Settings").set("RS232Connect", 1);
    QString folder = f.dir.path();
    if (obstacle == u"read-only"_s) {
        f.writeSettings(original);
        QFile::setPermissions(f.settingsPath(), QFile::ReadOwner);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        if (QFile probe(f.settingsPath()); probe.open(QIODevice::Append)) {
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QSKIP("file permissions do not bind this user");
        }
    } else if (obstacle == u"folder"_s) {
        QVERIFY(QDir().mkdir(SettingsKeys::filePathIn(folder)));
    } else {
        folder = f.dir.filePath(u"missing"_s);
    }
    f.open(folder);

    QTest::mouseClick(f.find<QPushButton>("OK"), Qt::LeftButton);

    QFile::setPermissions(f.dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(f.prompts.shown.size(), 1);
    QCOMPARE(f.prompts.shown.at(0).text, u"Unable to write to %1."_s.arg(SettingsKeys::filePathIn(folder)));
    QCOMPARE(f.prompts.shown.at(0).caption, u"Trovenix - Konfigurator"_s);
    QCOMPARE(f.prompts.shown.at(0).icon, Prompts::Icon::Error);
    QCOMPARE(f.ended->count(), 0);
    QVERIFY(f.window->isVisible());
    if (obstacle == u"read-only"_s) {
        QCOMPARE(f.settings(), original);
    }

    // Once the obstacle is gone, OK saves and ends.
    if (obstacle == u"folder"_s) {
        QVERIFY(QDir().rmdir(SettingsKeys::filePathIn(folder)));
        QTest::mouseClick(f.find<QPushButton>("OK"), Qt::LeftButton);
        QCOMPARE(f.ended->count(), 1);
        QVERIFY(f.settings().startsWith("[Settings]\r\nRS232Connect=1\r\nRS232Port=COM1\r\n"));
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
    QVERIFY(!QFile::exists(f.settingsPath()));
}

QTEST_MAIN(TestConfiguratorWindow)
#include "TestConfiguratorWindow.moc"
