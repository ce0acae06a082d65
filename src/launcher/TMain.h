#pragma once

#include <functional>

#include <QByteArray>
#include <QString>
#include <QWidget>

#include "launcher/LauncherServices.h"
#include "launcher/ProgramWatch.h"
#include "launcher/ReceiverSession.h"
#include "launcher/TrayOnFirstUse.h"
#include "launcher/TraylessWindow.h"
#include "launcher/WindowPlacement.h"
#include "settings/SettingsFile.h"

class QPushButton;

namespace Ui {
class TMain;
}

namespace Launcher {

// The launcher's only window. Start-up (FormCreate) decides everything before the message loop
// runs; every way of ending goes through the close sequence (FormClose). The window coordinates:
// the receiver's exchange, the program watch, the window's placement and the chooser's rows are
// each a class of their own.
class TMain final : public QWidget
{
    Q_OBJECT

public:
    // folder: the folder of the launcher's executable, with its trailing separator.
    TMain(const Services& services, const QString& folder, QWidget* parent = nullptr);
    ~TMain() override;

    // Whether a launcher in this folder opens with a window of text (its chooser, or the box about
    // a missing or unreadable settings file) rather than in the tray or with its program.
    static bool opensWithText(const QString& folder);

    // What the application does before its message loop: start-up, then the window becomes the
    // tray's, which shows it when start-up asks for the window.
    void start();
    // The chooser keeps its size while a window manager maps it, so a tiling one floats it.
    void holdSizeWhileMapped() { m_placement.holdSizeWhileMapped(); }
    // The creation handler: runs once, before the window is the application's main window and
    // before the message loop. An error it raises is shown and the window still exists.
    void FormCreate();

    // Whether the message loop shows the window when it begins.
    bool showMainWindow() const { return ShowMainWindow; }
    const QString& watchedProgramName() const { return m_watch.watchedProgramName(); }
    QString settingsPath() const;
    QString configuratorPath() const;
    bool isPolling() const { return m_watch.isWatching(); }
    int pollInterval() const { return m_watch.interval(); }
    TraylessWindow& traylessWindow() { return m_trayless; }

    void StartAndWatch(int index);
    // A chooser button's click; its "Tag" property is the program's row.
    void LaunchButtonClick(QPushButton* sender);
    void TimerTimer();

    void BuildChooser();
    void FormResize();

    void ConnectReceiver();
    void SendReceiverCommands(CommandList list);
    void DisconnectReceiver();

    void TrayClick();
    void Zakocz1Click();
    // The system asks the launcher to end (a signal, the session's end): the close sequence runs; during
    // start-up the receiver's exchange is cut short and no program is started.
    void requestEnd();
    // The display is gone and the process ends at once: the receiver is switched off and its port
    // closed, without a balloon; nothing else of the close sequence can run.
    void displayLost();
    void FormClose();

signals:
    // The application is asked to end; main() queues it for the message loop.
    void quitRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setUpTray();
    // Without a settings file: asks whether to start the configurator, then ends.
    void offerConfiguratorAndQuit();
    void RestoreWindowGeometry();
    void SaveWindowGeometry();
    void setPollPeriod();
    enum class Mode { TrayOnly, DirectStart, Chooser };
    static Mode modeOf(const SettingsFile& settings);
    Mode mode() const;
    void decideMode();
    void describeForTrayless();
    void requestClose();
    // Ends the launcher once a warning of the close sequence has been on the screen for EndWarningMs,
    // or been clicked; at once when there is none.
    void endAfterWarnings();
    void quitOnce();
    static constexpr int EndWarningMs = 5000;
    // Runs a handler's body; an error it raises is shown in the unexpected-error box.
    void guarded(const std::function<void()>& body);

    TrayOnFirstUse m_tray;
    Services m_services;
    QString m_folder;
    Ui::TMain* ui;
    SettingsFile m_settings;
    ReceiverSession m_receiver;
    ProgramWatch m_watch;
    WindowPlacement m_placement;
    TraylessWindow m_trayless;

    bool m_closing = false;
    // The close sequence is done and a warning of it is left on the screen for a while.
    bool m_lingering = false;
    bool m_quitRequested = false;
    bool m_startingUp = false;
    bool m_endAfterStartUp = false;

    bool ShowMainWindow = true;
};

} // namespace Launcher
