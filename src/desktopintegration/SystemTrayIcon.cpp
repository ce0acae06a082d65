#include "desktopintegration/SystemTrayIcon.h"

#include <utility>

#include <QAction>
#include <QEvent>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

// How often to look for a notification area that was not there at start.
constexpr int AreaWatchMs = 1000;

constexpr int MaxHint = 127;
constexpr int MaxBalloonTitle = 63;
constexpr int MaxBalloonText = 255;
constexpr int MaxBalloonSeconds = 255;

// A balloon points at its icon. One asked for before the notification area has placed the icon (at
// start-up, before the message loop runs, or before any area is there) waits for it: while no area
// is there, as long as the balloon would have been shown; otherwise a moment, since some areas never
// tell where their icons are.
constexpr int BalloonPollMs = 50;
constexpr int BalloonPlacementMs = 1500;

} // namespace

SystemTrayIcon::SystemTrayIcon(QObject* parent)
    : TrayIcon(parent)
{
    QAction* exit = m_menu.addAction(u"Zakończ"_s);
    connect(exit, &QAction::triggered, this, &TrayIcon::exitChosen);

    m_areaWatch.setInterval(AreaWatchMs);
    connect(&m_areaWatch, &QTimer::timeout, this, &SystemTrayIcon::showWhenAreaAppears);
    m_balloonWatch.setInterval(BalloonPollMs);
    connect(&m_balloonWatch, &QTimer::timeout, this, &SystemTrayIcon::showPendingBalloon);
}

SystemTrayIcon::~SystemTrayIcon()
{
    if (m_window) {
        m_window->removeEventFilter(this);
    }
}

QSystemTrayIcon& SystemTrayIcon::icon()
{
    if (!m_icon) {
        m_icon = std::make_unique<QSystemTrayIcon>();
        m_icon->setContextMenu(&m_menu);
        connect(m_icon.get(), &QSystemTrayIcon::activated, this, &SystemTrayIcon::activate);
        connect(m_icon.get(), &QSystemTrayIcon::messageClicked, this, &TrayIcon::balloonClicked);
    }
    return *m_icon;
}

void SystemTrayIcon::setIcon(const QIcon& icon)
{
    this->icon().setIcon(icon);
}

void SystemTrayIcon::setIconVisible(bool visible)
{
    if (!visible) {
        m_areaWatch.stop();
        if (m_icon) {
            m_icon->hide();
        }
        return;
    }
    // An icon shown while no area is there would never appear, so it waits for one.
    m_areaWatch.start();
    showWhenAreaAppears();
}

void SystemTrayIcon::showWhenAreaAppears()
{
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_areaWatch.stop();
        icon().show();
        emit docked();
    }
}

bool SystemTrayIcon::isDocked() const
{
    return m_icon && m_icon->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
}

void SystemTrayIcon::setHint(const QString& hint)
{
    icon().setToolTip(hint.left(MaxHint));
}

void SystemTrayIcon::showBalloon(const QString& title, const QString& text, BalloonIcon icon, int seconds)
{
    static constexpr QSystemTrayIcon::MessageIcon icons[]
        = {QSystemTrayIcon::NoIcon, QSystemTrayIcon::Information, QSystemTrayIcon::Warning, QSystemTrayIcon::Critical};
    // A new balloon replaces the one being shown, or the one still waiting for the icon.
    m_balloon = Balloon {title.left(MaxBalloonTitle),
                         text.left(MaxBalloonText),
                         icons[static_cast<int>(icon)],
                         qBound(0, seconds, MaxBalloonSeconds) * 1000};
    m_balloonAsked.start();
    showPendingBalloon();
}

void SystemTrayIcon::showPendingBalloon()
{
    if (!m_balloon) {
        m_balloonWatch.stop();
        return;
    }
    // An icon not yet docked reports an empty place, or on X11 the screen's origin.
    const QRect place = icon().geometry();
    const bool placed = !place.isEmpty() && place.topLeft() != QPoint(0, 0);
    const qint64 patience = m_areaWatch.isActive() ? m_balloon->milliseconds : BalloonPlacementMs;
    if (!placed && !m_balloonAsked.hasExpired(patience)) {
        m_balloonWatch.start();
        return;
    }
    m_balloonWatch.stop();
    const Balloon balloon = *std::exchange(m_balloon, std::nullopt);
    const qint64 left = placed ? balloon.milliseconds : balloon.milliseconds - m_balloonAsked.elapsed();
    if (placed || left > 0) {
        icon().showMessage(balloon.title, balloon.text, balloon.icon, int(left));
    }
}

void SystemTrayIcon::setMainWindow(QWidget* window)
{
    if (m_window) {
        m_window->removeEventFilter(this);
    }
    m_window = window;
    if (m_window) {
        m_window->installEventFilter(this);
    }
}

void SystemTrayIcon::hideMainWindow()
{
    if (m_window) {
        m_window->hide();
    }
}

void SystemTrayIcon::showMainWindow()
{
    if (!m_window) {
        return;
    }
    m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void SystemTrayIcon::activate(QSystemTrayIcon::ActivationReason reason)
{
    // A double-click arrives as Trigger then DoubleClick: the first is its one click.
    if (reason == QSystemTrayIcon::Trigger) {
        emit clicked();
    }
}

bool SystemTrayIcon::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::WindowStateChange && m_window->isMinimized()) {
        // Hiding inside the state change confuses some window managers; hide right after it.
        QTimer::singleShot(0, this, &SystemTrayIcon::hideMainWindow);
    }
    return TrayIcon::eventFilter(watched, event);
}
