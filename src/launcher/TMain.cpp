#include "launcher/TMain.h"

#include <utility>

#include <QCloseEvent>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QMoveEvent>
#include <QPushButton>
#include <QResizeEvent>

#include "desktop/ApplicationIcon.h"
#include "desktop/ProgramIcon.h"
#include "desktop/Prompts.h"
#include "desktop/WindowFont.h"
#include "desktopshell/ShellOpen.h"
#include "desktopshell/TrayIcon.h"
#include "desktopshell/WindowFrame.h"
#include "launcher/ChooserRows.h"
#include "platform/Executable.h"
#include "platform/ProcessTable.h"
#include "platform/Sleeper.h"
#include "settings/NameText.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsSchema.h"
#include "settings/TextCodec.h"
#include "settings/UserError.h"

#include "ui_TMain.h"

using namespace Qt::StringLiterals;

namespace Launcher {

namespace {

// Blocking pause after a program start, before the first poll.
constexpr int StartWaitMs = 5000;

} // namespace

TMain::TMain(const Services& services, const QString& folder, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_folder(folder)
    , ui(new Ui::TMain)
    , m_receiver(m_settings, services.port, services.sleeper, services.tray, services.prompts)
{
    ui->setupUi(this);
    // A small sizeable tool window above everything else, with a close box only.
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowIcon(applicationIcon());
    applyWindowFont(this);
    m_geometry = OuterGeometry(frameGeometry());

    connect(&Timer, &QTimer::timeout, this, &TMain::TimerTimer);
    connect(&m_services.frame, &WindowFrame::changed, this, &TMain::followFrame);
    connect(&m_services.tray, &TrayIcon::clicked, this, &TMain::TrayClick);
    connect(&m_services.tray, &TrayIcon::exitChosen, this, &TMain::Zakocz1Click);
    connect(ui->ScrollBox, &ChooserRows::launchClicked, this, &TMain::LaunchButtonClick);
    // Logging off or shutting down ends the launcher without the close sequence.
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::commitDataRequest, this, [this] { m_sessionEnding = true; });
    }
}

TMain::~TMain()
{
    delete ui;
}

QString TMain::settingsPath() const
{
    return m_folder + QString::fromLatin1(SettingsKeys::FileName);
}

QString TMain::configuratorPath() const
{
    return m_folder + QString::fromLatin1(Product::ConfiguratorName) + QString::fromLatin1(ExecutableSuffix);
}

template<typename Body> void TMain::guarded(Body body)
{
    try {
        body();
    } catch (const UserError& error) {
        m_services.prompts.showUnexpectedError(error.text(), Title);
    } catch (const std::exception& error) {
        m_services.prompts.showUnexpectedError(QString::fromUtf8(error.what()), Title);
    }
}

QByteArray TMain::windowSection() const
{
    return SettingsKeys::windowSectionName(m_services.screenSize());
}

void TMain::start()
{
    FormCreate();
    // Only now is the window the one the tray hides and shows.
    m_services.tray.setMainWindow(this);
    if (ShowMainWindow) {
        m_services.tray.showMainWindow();
    }
}

void TMain::FormCreate()
{
    guarded([this] {
        setUpTray();
        checkSettingsPresent();
        m_settings.open(settingsPath());
        RestoreWindowGeometry();
        if (SettingsSchema::readBool(m_settings, SettingsSchema::RS232Connect, SettingsSchema::Launcher)) {
            ConnectReceiver();
        }
        setPollPeriod();
        decideMode();
    });
}

void TMain::setUpTray()
{
    m_services.tray.setIcon(applicationIcon());
    m_services.tray.setIconVisible(true);
    m_services.tray.setHint(Title);
}

bool TMain::checkSettingsPresent()
{
    if (QFileInfo(settingsPath()).isFile()) {
        return true;
    }
    const Prompts::Answer answer
        = m_services.prompts.ask({u"Nie znaleziono pliku \"Trovenix.ini\"!\rCzy uruchomić konfigurator?"_s,
                                  Title,
                                  Prompts::Icon::Error,
                                  Prompts::Buttons::YesNo,
                                  Prompts::Answer::Yes});
    if (answer == Prompts::Answer::Yes && QFileInfo(configuratorPath()).isFile()) {
        m_services.shell.open(this, configuratorPath(), QString());
    }
    // Nothing may be written on this path: no close request runs the sequence from here on.
    m_closing = true;
    emit quitRequested();
    return false;
}

void TMain::RestoreWindowGeometry()
{
    using namespace SettingsKeys;
    // The frame is asked for once the native window exists, so the window is shown where it belongs.
    winId();
    m_services.frame.follow(*this);
    m_geometry.followFrame(m_services.frame.margins());
    // Each value is applied as soon as it is read, the section named anew for each read.
    m_geometry.setLeft(
        SettingsSchema::readInteger(m_settings, windowSection(), SettingsSchema::Left, SettingsSchema::Launcher));
    applyWindowGeometry();
    m_geometry.setTop(
        SettingsSchema::readInteger(m_settings, windowSection(), SettingsSchema::Top, SettingsSchema::Launcher));
    applyWindowGeometry();
    m_geometry.setWidth(
        SettingsSchema::readInteger(m_settings, windowSection(), SettingsSchema::Width, SettingsSchema::Launcher));
    applyWindowGeometry();
    m_geometry.setHeight(
        SettingsSchema::readInteger(m_settings, windowSection(), SettingsSchema::Height, SettingsSchema::Launcher));
    applyWindowGeometry();
}

void TMain::setPollPeriod()
{
    const int seconds = SettingsSchema::readInteger(m_settings, SettingsSchema::Interval, SettingsSchema::Launcher);
    Timer.setInterval(qBound(1, seconds, 60) * 1000);
}

void TMain::decideMode()
{
    const bool start = SettingsSchema::readBool(m_settings, SettingsSchema::StartApplication, SettingsSchema::Launcher);
    // The raw count: a negative one shows the window with an empty chooser.
    const int count
        = SettingsSchema::readInteger(m_settings, SettingsSchema::ApplicationCount, SettingsSchema::Launcher);
    if (!start || count == 0) {
        ShowMainWindow = false;
        m_services.tray.hideMainWindow();
    } else if (count == 1) {
        ShowMainWindow = false;
        startProgram(0);
    } else if (count >= 2) {
        BuildChooser();
    }
}

void TMain::StartAndWatch(int index)
{
    startProgram(index);
}

void TMain::startProgram(int index)
{
    using namespace SettingsKeys;
    const QString path = textFromBytes(SettingsSchema::ProgramEntry(m_settings, index).path());
    WatchedProgramName = fileNamePart(path);
    const QString parameters = textFromBytes(SettingsSchema::ProgramEntry(m_settings, index).parameters());
    m_services.shell.open(this, path, parameters);
    ShowMainWindow = false;
    m_services.tray.hideMainWindow();
    m_services.sleeper.sleep(StartWaitMs);
    Timer.start();
}

void TMain::LaunchButtonClick(QPushButton* sender)
{
    guarded([this, sender] { StartAndWatch(sender->property("Tag").toInt()); });
}

void TMain::TimerTimer()
{
    guarded([this] {
        if (!IsProgramRunning(WatchedProgramName)) {
            Timer.stop();
            requestClose();
        }
    });
}

bool TMain::IsProgramRunning(const QString& name)
{
    return m_services.processes.isRunning(name);
}

void TMain::TrayClick()
{
    if (m_closing) {
        return;
    }
    guarded([this] {
        if (ShowMainWindow) {
            if (isVisible()) {
                m_services.tray.hideMainWindow();
            } else {
                m_services.tray.showMainWindow();
            }
            return;
        }
        const Prompts::Answer answer = m_services.prompts.ask({u"Czy chcesz wyłączyć GPS?"_s,
                                                               Title,
                                                               Prompts::Icon::Information,
                                                               Prompts::Buttons::YesNo,
                                                               Prompts::Answer::Yes});
        if (answer == Prompts::Answer::Yes) {
            requestClose();
        }
    });
}

void TMain::Zakocz1Click()
{
    requestClose();
}

void TMain::requestClose()
{
    m_closeRequested = true;
    close();
}

void TMain::FormClose()
{
    // Close requests queued while the sequence blocked, or made in a box it interrupted, end here.
    if (m_closing) {
        return;
    }
    m_closing = true;
    guarded([this] { m_receiver.switchOff(); });
    guarded([this] { DisconnectReceiver(); });
    // A geometry that cannot be written is shown, and the launcher still ends.
    guarded([this] { SaveWindowGeometry(); });
    m_settings.release();
    emit quitRequested();
}

void TMain::SaveWindowGeometry()
{
    using namespace SettingsKeys;
    const std::pair<QByteArray, int (QRect::*)() const> keys[]
        = {{Left, &QRect::left}, {Top, &QRect::top}, {Width, &QRect::width}, {Height, &QRect::height}};
    // One locked read-edit-replace, so a configurator's save cannot land between two keys and be undone.
    SettingsBatch batch(m_settings);
    for (const auto& [key, value] : keys) {
        m_settings.writeInteger(windowSection(), key, (m_geometry.outer().*value)());
    }
    batch.commit();
}

void TMain::applyWindowGeometry()
{
    m_applyingGeometry = true;
    setGeometry(m_geometry.client());
    m_applyingGeometry = false;
}

void TMain::trackWindowGeometry()
{
    if (isVisible() && !m_applyingGeometry && m_geometry.track(geometry(), m_services.frame.margins())) {
        applyWindowGeometry();
    }
}

void TMain::followFrame()
{
    if (m_geometry.followFrame(m_services.frame.margins())) {
        applyWindowGeometry();
    }
}

void TMain::closeEvent(QCloseEvent* event)
{
    // A session that ends closes the shown window through the application, not through us.
    const bool sessionEnding = m_sessionEnding && !m_closeRequested && !event->spontaneous();
    if (!sessionEnding) {
        FormClose();
    }
    event->accept();
}

void TMain::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    trackWindowGeometry();
}

void TMain::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    trackWindowGeometry();
    FormResize();
}

void TMain::BuildChooser()
{
    using namespace SettingsKeys;
    // readListCount brings a stored count into 0..255, so no more than 255 rows are ever built.
    const int count = readListCount(m_settings, Application);
    for (int i = 0; i < count; ++i) {
        const QString path = textFromBytes(SettingsSchema::ProgramEntry(m_settings, i).path());
        if (path.isEmpty() || !QFileInfo(path).isFile()) {
            m_services.prompts.ask({u"Nie znalazłem programu: "_s + path, Title, Prompts::Icon::Error});
            return;
        }
        const QIcon icon = m_services.icons.iconFor(path, ChooserRows::IconEdge);
        ui->ScrollBox->addRow(textFromBytes(SettingsSchema::ProgramEntry(m_settings, i).name()), icon);
    }
}

void TMain::FormResize()
{
    const QSize client = size();
    ui->TopText->resize(client.width(), ui->TopText->height());
    ui->ScrollBox->resize(client.width(), client.height() - 20);
    ui->ScrollBox->fitRows();
}

void TMain::ConnectReceiver()
{
    m_receiver.connect();
}

void TMain::SendReceiverCommands(const QByteArray& list)
{
    m_receiver.send(list);
}

void TMain::DisconnectReceiver()
{
    m_receiver.disconnect();
}

} // namespace Launcher
