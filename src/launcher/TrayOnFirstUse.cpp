#include "launcher/TrayOnFirstUse.h"

#include <utility>

namespace Launcher {

TrayOnFirstUse::TrayOnFirstUse(TrayIcon& tray, Prompts& prompts, std::function<void()> setUp)
    : m_setUp(std::move(setUp))
    , m_tray(tray, *this)
    , m_prompts(prompts, *this)
{
}

void TrayOnFirstUse::setUp()
{
    if (std::exchange(m_done, true)) {
        return;
    }
    m_setUp();
}

TrayOnFirstUse::Tray::Tray(TrayIcon& inner, TrayOnFirstUse& owner)
    : m_inner(inner)
    , m_owner(owner)
{
    connect(&m_inner, &TrayIcon::clicked, this, &TrayIcon::clicked);
    connect(&m_inner, &TrayIcon::exitChosen, this, &TrayIcon::exitChosen);
    connect(&m_inner, &TrayIcon::docked, this, &TrayIcon::docked);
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
