#include "launcher/TMain.h"

#include <utility>

#include <QCloseEvent>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QMoveEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>

#include "core/NameText.h"
#include "core/UserError.h"
#include "desktopintegration/ShellOpen.h"
#include "desktopintegration/TrayIcon.h"
#include "desktopintegration/WindowFrame.h"
#include "launcher/ChooserRows.h"
#include "platform/Executable.h"
#include "platform/ProcessTable.h"
#include "platform/Sleeper.h"
#include "platform/StartedProcess.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsSchema.h"
#include "settings/TextCodec.h"
#include "widgets/ApplicationIcon.h"
#include "widgets/ProgramIcon.h"
#include "widgets/Prompts.h"
#include "widgets/WindowFont.h"

#include "ui_TMain.h"

using namespace Qt::StringLiterals;

namespace Launcher {

namespace {

// Blocking pause after a program start, before the first poll.
constexpr int StartWaitMs = 5000;
// The caption's height while the window manager has not told the frame.
constexpr int DefaultCaption = 24;
// The latest the chooser's tray icon is made after the chooser is shown, should it not be drawn.
constexpr int TrayLatestMs = 500;

// The services with the tray icon and the boxes that set the icon up on first use.
Services throughTray(const Services& services, TrayOnFirstUse& tray)
{
    return {tray.prompts(),
            services.processes,
            services.shell,
            services.sleeper,
            tray.tray(),
            services.port,
            services.icons,
            services.frame,
            services.screenSize};
}

} // namespace

TMain::TMain(const Services& services, const QString& folder, QWidget* parent)
    : QWidget(parent)
    , m_trayOnFirstUse(services.tray, services.prompts, [this] { setUpTray(); })
    , m_services(throughTray(services, m_trayOnFirstUse))
    , m_folder(folder)
    , ui(new Ui::TMain)
    , m_receiver(m_settings, services.port, services.sleeper, m_services.tray, m_services.prompts)
    , m_trayless(services.tray, *this)
{
    ui->setupUi(this);
    // A small sizeable window above everything else, with a close box only, and a taskbar entry.
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowIcon(applicationIcon());
    m_geometry = OuterGeometry(frameGeometry());

    connect(&Timer, &QTimer::timeout, this, &TMain::TimerTimer);
    connect(&m_services.frame, &WindowFrame::changed, this, &TMain::followFrame);
    connect(&m_services.tray, &TrayIcon::clicked, this, &TMain::TrayClick);
    connect(&m_services.tray, &TrayIcon::exitChosen, this, &TMain::Zakocz1Click);
    connect(&m_trayless, &TraylessWindow::actionChosen, this, &TMain::TrayClick);
    connect(&m_trayless, &TraylessWindow::exitChosen, this, &TMain::Zakocz1Click);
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

void TMain::guarded(const std::function<void()>& body)
{
    m_services.prompts.guarded(body, Title);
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
        // The icon is made once the chooser has been drawn: its set-up (a question to the session
        // bus, the notification area's reply) would otherwise run before the message loop sends the
        // chooser's map request to the display, and hold back its first paint too. Should the window
        // never be drawn, the icon comes a moment later all the same.
        m_trayAfterFirstPaint = true;
        QTimer::singleShot(TrayLatestMs, this, [this] { m_trayOnFirstUse.setUp(); });
    } else {
        m_trayOnFirstUse.setUp();
    }
    describeForTrayless();
    m_trayless.watch();
}

void TMain::describeForTrayless()
{
    const QString status = WatchedProgramName.isEmpty()
        ? u"Trovenix działa w tle."_s
        : u"Trovenix czeka na zakończenie programu „"_s + WatchedProgramName + u"”."_s;
    m_trayless.setStatus(status, ShowMainWindow ? u"Pokaż okno"_s : u"Wyłącz GPS…"_s);
}

void TMain::FormCreate()
{
    guarded([this] {
        checkSettingsPresent();
        m_settings.open(settingsPath());
        // The chooser is shown before the icon is made (a balloon or a box makes it at once); in
        // every other mode the icon comes first.
        if (mode() != Mode::Chooser) {
            m_trayOnFirstUse.setUp();
        }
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
    // The frame is asked for once the native window exists, so the window is shown where it belongs.
    winId();
    m_services.frame.follow(*this);
    m_geometry.followFrame(m_services.frame.margins());
    // Each value is applied as soon as it is read, the section named anew for each read; what is
    // applied is what the desktop can hold of the values read so far.
    const QRect outer = m_geometry.outer();
    qint64 stored[] = {outer.left(), outer.top(), outer.width(), outer.height()};
    const SettingsSchema::Setting* keys[]
        = {&SettingsSchema::Left, &SettingsSchema::Top, &SettingsSchema::Width, &SettingsSchema::Height};
    for (int i = 0; i < 4; ++i) {
        stored[i] = SettingsSchema::readInteger(m_settings, windowSection(), *keys[i], SettingsSchema::Launcher);
        m_geometry = OuterGeometry(OuterGeometry::bounded(stored[0], stored[1], stored[2], stored[3], desktop()),
                                   m_geometry.frame());
        applyWindowGeometry();
    }
}

OuterGeometry::Desktop TMain::desktop() const
{
    OuterGeometry::Desktop desktop;
    for (const QScreen* screen : QGuiApplication::screens()) {
        desktop.screens.append(screen->geometry());
    }
    if (desktop.screens.isEmpty()) {
        desktop.screens.append(QRect(QPoint(), m_services.screenSize()));
    }
    const QMargins frame = m_geometry.frame();
    desktop.minimum = minimumSize().expandedTo(QSize(1, 1)).grownBy(frame);
    desktop.caption = frame.top() > 0 ? frame.top() : DefaultCaption;
    return desktop;
}

void TMain::setPollPeriod()
{
    const int seconds = SettingsSchema::readInteger(m_settings, SettingsSchema::Interval, SettingsSchema::Launcher);
    Timer.setInterval(qBound(1, seconds, 60) * 1000);
}

TMain::Mode TMain::modeOf(const SettingsFile& settings)
{
    const bool start = SettingsSchema::readBool(settings, SettingsSchema::StartApplication, SettingsSchema::Launcher);
    // The raw count: a negative one shows the window with an empty chooser.
    const int count = SettingsSchema::readInteger(settings, SettingsSchema::ApplicationCount, SettingsSchema::Launcher);
    if (!start || count == 0) {
        return Mode::TrayOnly;
    }
    return count == 1 ? Mode::DirectStart : Mode::Chooser;
}

TMain::Mode TMain::mode() const
{
    return modeOf(m_settings);
}

bool TMain::opensWithText(const QString& folder)
{
    const QString path = folder + QString::fromLatin1(SettingsKeys::FileName);
    if (!QFileInfo(path).isFile()) {
        return true;
    }
    try {
        return modeOf(SettingsFile(path)) == Mode::Chooser;
    } catch (const UserError&) {
        return true;
    }
}

void TMain::decideMode()
{
    switch (mode()) {
    case Mode::TrayOnly:
        ShowMainWindow = false;
        m_services.tray.hideMainWindow();
        break;
    case Mode::DirectStart:
        ShowMainWindow = false;
        startProgram(0);
        break;
    case Mode::Chooser:
        // A negative count builds no row.
        BuildChooser();
        break;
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
    if (isLauncherItself(path)) {
        // Starting it would start this very launcher again, which would start itself in turn.
        m_startRefused = true;
        m_services.prompts.ask({u"Program „"_s + path + u"” to sam Trovenix: nie zostanie uruchomiony ponownie."_s,
                                Title,
                                Prompts::Icon::Warning,
                                Prompts::Buttons::Ok});
    } else {
        m_started = m_services.shell.open(this, path, parameters);
        if (m_started) {
            connect(m_started.get(), &StartedProcess::ended, this, &TMain::programEnded);
        }
    }
    ShowMainWindow = false;
    describeForTrayless();
    m_services.tray.hideMainWindow();
    m_services.sleeper.sleep(StartWaitMs);
    Timer.start();
}

bool TMain::isLauncherItself(const QString& path) const
{
    return isSameFile(shellOpenTarget(path), QCoreApplication::applicationFilePath());
}

void TMain::LaunchButtonClick(QPushButton* sender)
{
    guarded([this, sender] { StartAndWatch(sender->property("Tag").toInt()); });
}

void TMain::TimerTimer()
{
    guarded([this] {
        if (!isProgramStillRunning()) {
            Timer.stop();
            requestClose();
        }
    });
}

bool TMain::isProgramStillRunning()
{
    if (m_startRefused) {
        return false;
    }
    // A wrapper script that execs the real program keeps the process but not the name.
    if (m_started && m_started->isAlive()) {
        return true;
    }
    return IsProgramRunning(WatchedProgramName);
}

void TMain::programEnded()
{
    // The receiver is switched off now rather than at the next poll.
    if (Timer.isActive()) {
        TimerTimer();
    }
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
    m_trayless.stop();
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
    m_sizeHold.follow(m_geometry.client().size());
    setGeometry(m_geometry.client());
    m_applyingGeometry = false;
}

void TMain::trackWindowGeometry()
{
    if (isVisible() && !m_applyingGeometry
        && m_geometry.track(geometry(), m_services.frame.margins(), m_services.frame.placeKnown())) {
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

void TMain::showEvent(QShowEvent* event)
{
    // While the window is not shown, what the window system reports of it is not taken: a box
    // before the first show runs the message loop, and a window manager may meanwhile report the
    // unmapped window where it was made. It is shown where the geometry says.
    if (!event->spontaneous()) {
        applyWindowGeometry();
    }
    QWidget::showEvent(event);
}

bool TMain::event(QEvent* event)
{
    if (event->type() == QEvent::Paint && std::exchange(m_trayAfterFirstPaint, false)) {
        QTimer::singleShot(0, this, [this] { m_trayOnFirstUse.setUp(); });
    }
    return QWidget::event(event);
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
    // Only the chooser shows text; choosing its font reads the font database, which a launcher that
    // stays in the tray never needs.
    applyWindowFont(this);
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
