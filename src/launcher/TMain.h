#pragma once

#include <QByteArray>
#include <QList>
#include <QMargins>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "ProductNames.h"
#include "launcher/LauncherServices.h"
#include "settings/SettingsFile.h"

class QFrame;
class QPushButton;

namespace Ui {
class TMain;
}

namespace Launcher {

// The launcher's only window. Start-up (FormCreate) decides everything before the message loop
// runs; every way of ending goes through the close sequence (FormClose).
class TMain final : public QWidget
{
    Q_OBJECT

public:
    // folder: the folder of the launcher's executable, with its trailing separator.
    TMain(const Services& services, const QString& folder, QWidget* parent = nullptr);
    ~TMain() override;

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

    // --- start-up, launch and watch
    void StartAndWatch(int index);
    void LaunchButtonClick(QPushButton* sender);
    void TimerTimer();
    bool IsProgramRunning(const QString& name);

    // --- chooser
    void BuildChooser();
    void FormResize();

    // --- receiver
    void ConnectReceiver();
    void SendReceiverCommands(const QByteArray& list);
    void DisconnectReceiver();

    // --- tray and close sequence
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
    void resizeEvent(QResizeEvent* event) override;

private:
    // The caption of every message and the tray's hint.
    static inline const QString Title = QString::fromLatin1(Product::LauncherName);

    // --- start-up, launch and watch
    void setUpTray();
    bool checkSettingsPresent();
    void setPollPeriod();
    void decideMode();
    void startProgram(int index);
    // Runs a handler's body; an error it raises is shown in the unexpected-error box.
    template<typename Body> void guarded(Body body);
    QByteArray windowSection() const;

    // --- tray and close sequence
    void requestClose();
    void applyWindowGeometry();
    void trackWindowGeometry();
    void moveEvent(QMoveEvent* event) override;
    void followFrame();
    // Outer geometry (frame included) as applied at start-up and as last seen while shown.
    QRect m_geometry;
    // The frame m_geometry was applied or seen with.
    QMargins m_frame;
    bool m_applyingGeometry = false;
    bool m_closing = false;
    bool m_closeRequested = false;
    bool m_sessionEnding = false;

    // --- receiver
    void sendCommand(const QByteArray& list, int index, bool switchingOff);
    // The port name as configured, for the messages about the port.
    QString m_receiverPortName;
    // Tests reach the settings without the rest of start-up.
    friend struct ReceiverTestAccess;

    // --- chooser
    struct ChooserRow
    {
        QFrame* panel;
        QPushButton* button;
    };
    // Built once at start-up, in index order; never removed.
    QList<ChooserRow> m_chooserRows;

    Services m_services;
    QString m_folder;
    Ui::TMain* ui;
    QTimer Timer;
    SettingsFile m_settings;

    bool ShowMainWindow = true;
    QString WatchedProgramName;
    QByteArray CommandTerminator;
    QByteArray LastReply;
};

} // namespace Launcher
