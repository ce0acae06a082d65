#pragma once

#include <functional>

#include "desktopintegration/TrayIcon.h"
#include "widgets/Prompts.h"

namespace Launcher {

// The tray icon and the message boxes as the launcher's window uses them while the icon's set-up
// may still be ahead (in chooser mode it comes after the chooser is shown, since making the icon
// costs start-up time): a balloon or a box sets the icon up first, so the user never sees one
// before the icon. Everything else passes straight through.
class TrayOnFirstUse final
{
public:
    // setUp makes the icon; it runs once, at the first of setUp() or a balloon or box.
    TrayOnFirstUse(TrayIcon& tray, Prompts& prompts, std::function<void()> setUp);

    void setUp();

    TrayIcon& tray() { return m_tray; }
    Prompts& prompts() { return m_prompts; }

private:
    class Tray final : public TrayIcon
    {
    public:
        Tray(TrayIcon& inner, TrayOnFirstUse& owner);

        void setIcon(const QIcon& icon) override { m_inner.setIcon(icon); }
        void setIconVisible(bool visible) override { m_inner.setIconVisible(visible); }
        void setHint(const QString& hint) override { m_inner.setHint(hint); }
        void showBalloon(const QString& title, const QString& text, BalloonIcon icon, int seconds) override;
        void setMainWindow(QWidget* window) override { m_inner.setMainWindow(window); }
        void hideMainWindow() override { m_inner.hideMainWindow(); }
        void showMainWindow() override { m_inner.showMainWindow(); }
        bool isDocked() const override { return m_inner.isDocked(); }

    private:
        TrayIcon& m_inner;
        TrayOnFirstUse& m_owner;
    };

    class Boxes final : public Prompts
    {
    public:
        Boxes(Prompts& inner, TrayOnFirstUse& owner)
            : m_inner(inner)
            , m_owner(owner)
        {
        }
        Answer ask(const Prompt& prompt) override;

    private:
        Prompts& m_inner;
        TrayOnFirstUse& m_owner;
    };

    std::function<void()> m_setUp;
    bool m_done = false;
    Tray m_tray;
    Boxes m_prompts;
};

} // namespace Launcher
