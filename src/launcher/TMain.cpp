#include "launcher/TMain.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMoveEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTimer>

#include "core/UserError.h"
#include "desktopintegration/ShellOpen.h"
#include "desktopintegration/TrayIcon.h"
#include "launcher/ChooserRows.h"
#include "platform/Executable.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsLists.h"
#include "settings/SettingsView.h"
#include "settings/TextCodec.h"
#include "widgets/ApplicationIcon.h"
#include "widgets/ProgramIcon.h"
#include "widgets/Prompts.h"
#include "widgets/WindowFont.h"

#include "ui_TMain.h"

using namespace Qt::StringLiterals;

namespace Launcher {

namespace {

// The services with the tray icon and the boxes that set the icon up on first use.
Services throughTray(const Services& services, TrayOnFirstUse& tray)
{
    return {tray.prompts(),
            services.processes,
            services.shell,
            services.sleeper,
            services.blockingSleeper,
            tray.tray(),
            services.port,
            services.icons,
            services.frame,
            services.screenSize};
}

} // namespace

TMain::TMain(const Services& services, const QString& folder, QWidget* parent)
    : QWidget(parent)
    , m_tray(services.tray, services.prompts)
    , m_services(throughTray(services, m_tray))
    , m_folder(folder)
    , ui(new Ui::TMain)
    , m_receiver(m_settings,
                 m_services.port,
                 m_services.sleeper,
                 m_services.blockingSleeper,
                 m_services.tray,
                 m_services.prompts)
    , m_watch(m_services.shell, m_services.processes, m_services.sleeper, m_services.prompts)
    , m_placement(*this, m_services.frame, m_services.screenSize)
    , m_trayless(services.tray, *this)
{
    ui->setupUi(this);
    // A small sizeable window above everything else, with a close box only, and a taskbar entry.
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowIcon(applicationIcon());
    m_placement.takeWindowBounds();

    // The chooser's buttons start their program; each poll of it runs the window's timer handler,
    // and its end closes the window.
    connect(ui->ScrollBox, &ChooserRows::launchClicked, this, &TMain::LaunchButtonClick);
    connect(&m_watch, &ProgramWatch::pollDue, this, &TMain::TimerTimer);
    connect(&m_watch, &ProgramWatch::programEnded, this, &TMain::requestClose);
    // The tray's click and its "Zakończ", and the same from the window that stands in for a missing
    // notification area.
    connect(&m_services.tray, &TrayIcon::clicked, this, &TMain::TrayClick);
    connect(&m_services.tray, &TrayIcon::exitChosen, this, &TMain::Zakocz1Click);
    connect(&m_trayless, &TraylessWindow::actionChosen, this, &TMain::TrayClick);
    connect(&m_trayless, &TraylessWindow::exitChosen, this, &TMain::Zakocz1Click);
    // Logging off or shutting down switches the receiver off as any other end does.
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::commitDataRequest, this, &TMain::requestEnd);
    }
}

TMain::~TMain()
{
    delete ui;
}

QString TMain::settingsPath() const
{
    return SettingsKeys::filePathIn(m_folder);
}

QString TMain::configuratorPath() const
{
    return m_folder + QString::fromLatin1(Product::ConfiguratorName) + QString::fromLatin1(ExecutableSuffix);
}

void TMain::guarded(const std::function<void()>& body)
{
    m_services.prompts.guarded(body, Title);
}

void TMain::start()
{
    m_receiver.setProving(true);
    m_startingUp = true;
    FormCreate();
    m_startingUp = false;
    // Only now is the window the one the tray hides and shows.
    m_services.tray.setMainWindow(this);
    if (m_endAfterStartUp) {
        // Asked to end during start-up: no window comes up and the close sequence runs at once.
        ShowMainWindow = false;
        requestClose();
        return;
    }
    if (ShowMainWindow) {
        m_services.tray.showMainWindow();
    }
    describeForTrayless();
    m_trayless.watch();
}

void TMain::describeForTrayless()
{
    const QString status = m_watch.watchedProgramName().isEmpty()
        ? u"Trovenix działa w tle."_s
        : u"Trovenix czeka na zakończenie programu „"_s + m_watch.watchedProgramName() + u"”."_s;
    m_trayless.setStatus(status, ShowMainWindow ? u"Pokaż okno"_s : u"Wyłącz GPS…"_s);
}

void TMain::FormCreate()
{
    guarded([this] {
        if (!QFileInfo(settingsPath()).isFile()) {
            offerConfiguratorAndQuit();
            return;
        }
        m_settings.open(settingsPath());
        setUpTray();
        RestoreWindowGeometry();
        if (SettingsView(m_settings, SettingsKeys::Program::Launcher).read(SettingsKeys::RS232Connect)) {
            ConnectReceiver();
        }
        // Asked to end while the receiver was being switched on: no program is started.
        if (m_endAfterStartUp) {
            return;
        }
        setPollPeriod();
        decideMode();
    });
}

// The icon comes before anything else, except in front of the chooser, which is drawn first. A
// balloon or a box brings it at once in every mode.
void TMain::setUpTray()
{
    if (mode() == Mode::Chooser) {
        m_tray.setUpOnceDrawn(*this);
    } else {
        m_tray.setUp();
    }
}

void TMain::offerConfiguratorAndQuit()
{
    const Prompts::Answer answer
        = m_services.prompts.ask({u"Nie znaleziono pliku \"Trovenix.ini\"!\rCzy uruchomić konfigurator?"_s,
                                  Title,
                                  Prompts::Icon::Error,
                                  Prompts::Buttons::YesNo,
                                  Prompts::Answer::Yes});
    if (answer == Prompts::Answer::Yes && QFileInfo(configuratorPath()).isFile()) {
        m_services.shell.open(this, configuratorPath(), QString());
    }
    // Nothing is shown or written on this path: no close request runs the sequence from here on.
    ShowMainWindow = false;
    m_closing = true;
    emit quitRequested();
}

void TMain::RestoreWindowGeometry()
{
    m_placement.restore(m_settings);
}

void TMain::setPollPeriod()
{
    m_watch.setInterval(SettingsView(m_settings, SettingsKeys::Program::Launcher).read(SettingsKeys::Interval));
}

TMain::Mode TMain::modeOf(const SettingsFile& settings)
{
    const SettingsView stored(settings, SettingsKeys::Program::Launcher);
    const bool start = stored.read(SettingsKeys::StartApplication);
    // The raw count: a negative one shows the window with an empty chooser.
    const int count = stored.read(SettingsLists::ApplicationCount);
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
    const QString path = SettingsKeys::filePathIn(folder);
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
        StartAndWatch(0);
        break;
    case Mode::Chooser:
        // A negative count builds no row.
        BuildChooser();
        break;
    }
}

void TMain::StartAndWatch(int index)
{
    const QString path = textFromBytes(SettingsLists::readApplicationPath(m_settings, index));
    const QString parameters = textFromBytes(SettingsLists::readApplicationParameters(m_settings, index));
    m_watch.start(this, path, parameters);
    ShowMainWindow = false;
    describeForTrayless();
    m_services.tray.hideMainWindow();
    m_watch.watch();
}

void TMain::LaunchButtonClick(QPushButton* sender)
{
    guarded([this, sender] { StartAndWatch(sender->property("Tag").toInt()); });
}

void TMain::TimerTimer()
{
    // A program found ended stops the polls and closes the window.
    guarded([this] { m_watch.poll(); });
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

void TMain::requestEnd()
{
    // An end asked from outside (a signal, the session's end) waits for no proof and no balloon.
    m_receiver.setProving(false);
    if (m_lingering) {
        quitOnce();
        return;
    }
    // Start-up's pauses run the event loop: the exchange stops between two steps, and start-up ends
    // without starting anything, straight into the close sequence.
    if (m_startingUp) {
        m_endAfterStartUp = true;
        m_receiver.cutShort();
        return;
    }
    requestClose();
}

void TMain::displayLost()
{
    m_receiver.switchOffWithoutDisplay();
}

void TMain::requestClose()
{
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
    guarded([this] {
        if (m_receiver.isDue(CommandList::After)) {
            SendReceiverCommands(CommandList::After);
        }
    });
    guarded([this] { DisconnectReceiver(); });
    // A geometry that cannot be written is shown, and the launcher still ends.
    guarded([this] { SaveWindowGeometry(); });
    m_settings.release();
    endAfterWarnings();
}

void TMain::endAfterWarnings()
{
    // A warning of the end is left on the screen a while, or until the user clicks it: the icon
    // that shows it goes with the launcher.
    if (!m_receiver.endWarningShown() || !m_receiver.isProving()) {
        quitOnce();
        return;
    }
    m_lingering = true;
    connect(&m_services.tray, &TrayIcon::balloonClicked, this, &TMain::quitOnce);
    QTimer::singleShot(EndWarningMs, this, &TMain::quitOnce);
}

void TMain::quitOnce()
{
    if (!m_quitRequested) {
        m_quitRequested = true;
        emit quitRequested();
    }
}

void TMain::SaveWindowGeometry()
{
    m_placement.save(m_settings);
}

void TMain::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
}

void TMain::showEvent(QShowEvent* event)
{
    m_placement.shown(event->spontaneous());
    QWidget::showEvent(event);
}

void TMain::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    m_placement.movedOrResized();
}

void TMain::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_placement.movedOrResized();
    FormResize();
}

void TMain::BuildChooser()
{
    using namespace SettingsLists;
    // Only the chooser shows text; choosing its font reads the font database, which a launcher that
    // stays in the tray never needs.
    applyWindowFont(this);
    // readListCount brings a stored count into 0..255, so no more than 255 rows are ever built.
    const int count = readListCount(m_settings, SettingsKeys::Application);
    for (int i = 0; i < count; ++i) {
        const QString path = textFromBytes(readApplicationPath(m_settings, i));
        if (path.isEmpty() || !QFileInfo(path).isFile()) {
            m_services.prompts.ask({u"Nie znalazłem programu: "_s + path, Title, Prompts::Icon::Error});
            return;
        }
        const QIcon icon = m_services.icons.iconFor(path, ChooserRows::IconEdge);
        ui->ScrollBox->addRow(textFromBytes(readApplicationName(m_settings, i)), icon);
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
    if (!m_endAfterStartUp && m_receiver.isDue(CommandList::Before)) {
        SendReceiverCommands(CommandList::Before);
    }
}

void TMain::SendReceiverCommands(CommandList list)
{
    m_receiver.send(list);
}

void TMain::DisconnectReceiver()
{
    m_receiver.disconnect();
}

} // namespace Launcher
