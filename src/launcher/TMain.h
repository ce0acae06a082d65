#pragma once

#include <functional>
#include <memory>

#include <QByteArray>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "launcher/LauncherServices.h"
#include "launcher/OuterGeometry.h"
#include "launcher/ReceiverSession.h"
#include "launcher/SizeHold.h"
#include "launcher/TrayOnFirstUse.h"
#include "launcher/TraylessWindow.h"
#include "settings/SettingsFile.h"

class QPushButton;
class StartedProcess;

namespace Ui {
class TMain;
}

namespace Launcher {

// The launcher's only window. Start-up (FormCreate) decides everything before the message loop
// runs; every way of ending goes through the close sequence (FormClose). The window coordinates:
// the receiver's exchange, the outer geometry and the chooser's rows are each a class of their own.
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
    void holdSizeWhileMapped() { m_sizeHold.enable(); }
    // The creation handler: runs once, before the window is the application's main window and
    // before the message loop. An error it raises is shown and the window still exists.
    void FormCreate();

    // Whether the message loop shows the window when it begins.
    bool showMainWindow() const { return ShowMainWindow; }
    const QString& watchedProgramName() const { return WatchedProgramName; }
    QString settingsPath() const;
    QString configuratorPath() const;
    bool isPolling() const { return Timer.isActive(); }
    int pollInterval() const { return Timer.interval(); }
    TraylessWindow& traylessWindow() { return m_trayless; }

    void StartAndWatch(int index);
    void LaunchButtonClick(QPushButton* sender);
    void TimerTimer();
    bool IsProgramRunning(const QString& name);

    void BuildChooser();
    void FormResize();

    void ConnectReceiver();
    void SendReceiverCommands(const QByteArray& list);
    void DisconnectReceiver();

    void TrayClick();
    void Zakocz1Click();
    void FormClose();
    void RestoreWindowGeometry();
    void SaveWindowGeometry();

signals:
    // The application is asked to end; main() queues it for the message loop.
    void quitRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setUpTray();
    bool checkSettingsPresent();
    void setPollPeriod();
    enum class Mode { TrayOnly, DirectStart, Chooser };
    static Mode modeOf(const SettingsFile& settings);
    Mode mode() const;
    void decideMode();
    void startProgram(int index);
    bool isLauncherItself(const QString& path) const;
    bool isProgramStillRunning();
    void programEnded();
    void describeForTrayless();
    // Runs a handler's body; an error it raises is shown in the unexpected-error box.
    void guarded(const std::function<void()>& body);
    QByteArray windowSection() const;

    void requestClose();
    OuterGeometry::Desktop desktop() const;
    void applyWindowGeometry();
    void trackWindowGeometry();
    void followFrame();

    TrayOnFirstUse m_trayOnFirstUse;
    Services m_services;
    QString m_folder;
    Ui::TMain* ui;
    QTimer Timer;
    SettingsFile m_settings;
    ReceiverSession m_receiver;
    TraylessWindow m_trayless;
    SizeHold m_sizeHold {*this};

    // As applied at start-up and as last seen while shown.
    OuterGeometry m_geometry;
    bool m_applyingGeometry = false;
    bool m_closing = false;
    bool m_closeRequested = false;
    bool m_sessionEnding = false;
    // The chooser's icon is made once the chooser has been drawn.
    bool m_trayAfterFirstPaint = false;

    bool ShowMainWindow = true;
    QString WatchedProgramName;
    // The process started for the program, while it is alive the program runs whatever its name.
    std::unique_ptr<StartedProcess> m_started;
    // The program was the launcher itself and was not started: nothing of it runs.
    bool m_startRefused = false;
};

} // namespace Launcher
