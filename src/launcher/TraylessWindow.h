#pragma once

#include <QTimer>
#include <QWidget>

class QLabel;
class QPushButton;
class TrayIcon;

namespace Launcher {

// The launcher's handle on a desktop without a notification area: while the main window is hidden
// and no area has taken the tray icon for a short while, a small window of its own offers what the
// tray would (its click and "Zakończ"). It goes away once the icon docks or the main window shows.
class TraylessWindow final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int GraceMs = 3000;

    TraylessWindow(TrayIcon& tray, QWidget& mainWindow);
    ~TraylessWindow() override;

    // What the launcher is doing, and what the tray's click would do now.
    void setStatus(const QString& status, const QString& action);
    // Starts the grace period if the main window is hidden; call once the tray owns the window.
    void watch();
    // For good: the launcher is ending.
    void stop();
    void setGracePeriod(int milliseconds) { m_grace.setInterval(milliseconds); }

signals:
    void actionChosen();
    void exitChosen();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void showIfStillWithoutArea();
    void leave();

    TrayIcon& m_tray;
    QWidget& m_main;
    QLabel* m_status;
    QPushButton* m_action;
    QTimer m_grace;
    bool m_stopped = false;
    bool m_fontChosen = false;
};

} // namespace Launcher
