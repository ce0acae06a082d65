#include "launcher/TrayOnFirstUse.h"

#include <utility>

#include <QEvent>
#include <QTimer>

#include "launcher/LauncherServices.h"
#include "widgets/ApplicationIcon.h"

namespace Launcher {

TrayOnFirstUse::TrayOnFirstUse(TrayIcon& tray, Prompts& prompts)
    : m_inner(tray)
    , m_tray(tray, *this)
    , m_prompts(prompts, *this)
{
}

void TrayOnFirstUse::setUp()
{
    if (std::exchange(m_done, true)) {
        return;
    }
    if (m_window) {
        m_window->removeEventFilter(this);
    }
    m_inner.setIcon(applicationIcon());
    m_inner.setIconVisible(true);
    m_inner.setHint(Title);
}

void TrayOnFirstUse::setUpOnceDrawn(QWidget& window)
{
    if (m_done) {
        return;
    }
    m_window = &window;
    window.installEventFilter(this);
}

bool TrayOnFirstUse::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Show) {
        // Should the window never be drawn, the icon comes a moment later all the same.
        QTimer::singleShot(LatestMs, this, &TrayOnFirstUse::setUp);
    } else if (watched == m_window && event->type() == QEvent::Paint) {
        // After the paint, not inside it.
        m_window->removeEventFilter(this);
        QTimer::singleShot(0, this, &TrayOnFirstUse::setUp);
    }
    return QObject::eventFilter(watched, event);
}

TrayOnFirstUse::Tray::Tray(TrayIcon& inner, TrayOnFirstUse& owner)
    : m_inner(inner)
    , m_owner(owner)
{
    connect(&m_inner, &TrayIcon::clicked, this, &TrayIcon::clicked);
    connect(&m_inner, &TrayIcon::exitChosen, this, &TrayIcon::exitChosen);
    connect(&m_inner, &TrayIcon::docked, this, &TrayIcon::docked);
    connect(&m_inner, &TrayIcon::balloonClicked, this, &TrayIcon::balloonClicked);
}

void TrayOnFirstUse::Tray::showBalloon(const QString& title, const QString& text, BalloonIcon icon, int seconds)
{
    m_owner.setUp();
    m_inner.showBalloon(title, text, icon, seconds);
}

Prompts::Answer TrayOnFirstUse::Boxes::ask(const Prompt& prompt)
{
    m_owner.setUp();
    return m_inner.ask(prompt);
}

} // namespace Launcher
