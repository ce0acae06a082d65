#pragma once

#include <memory>
#include <optional>

#include <QElapsedTimer>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>

#include "desktopintegration/TrayIcon.h"

// The notification-area icon over QSystemTrayIcon, with a menu holding the single item "Zakończ".
// Minimising the main window hides it to the tray. When no notification area is there yet (the
// launcher started with the session, before the panel), the icon appears as soon as one is.
class SystemTrayIcon final : public TrayIcon
{
    Q_OBJECT

public:
    explicit SystemTrayIcon(QObject* parent = nullptr);
    ~SystemTrayIcon() override;

    void setIcon(const QIcon& icon) override;
    void setIconVisible(bool visible) override;
    void setHint(const QString& hint) override;
    void showBalloon(const QString& title, const QString& text, BalloonIcon icon, int seconds) override;

    void setMainWindow(QWidget* window) override;
    void hideMainWindow() override;
    void showMainWindow() override;
    bool isDocked() const override;

    // What a click reason from the system makes of it: a double-click's second half is no click.
    void activate(QSystemTrayIcon::ActivationReason reason);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Made on first use: making it asks the session bus for a notification host, which costs a
    // window shown before it several milliseconds.
    QSystemTrayIcon& icon();
    void showWhenAreaAppears();
    void showPendingBalloon();

    struct Balloon
    {
        QString title;
        QString text;
        QSystemTrayIcon::MessageIcon icon;
        int milliseconds;
    };

    std::unique_ptr<QSystemTrayIcon> m_icon;
    QMenu m_menu;
    QTimer m_areaWatch;
    std::optional<Balloon> m_balloon;
    QElapsedTimer m_balloonAsked;
    QTimer m_balloonWatch;
    QPointer<QWidget> m_window;
};
