#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "desktopintegration/TrayIcon.h"
#include "widgets/Prompts.h"

namespace Launcher {

// The tray icon and the message boxes as the launcher's window uses them while the icon's set-up
// may still be ahead (in front of the chooser it comes once the chooser is drawn, since making the
// icon costs start-up time): a balloon or a box sets the icon up first, so the user never sees one
// before the icon. Everything else passes straight through.
class TrayOnFirstUse final : public QObject
{
    Q_OBJECT

public:
    // The latest the icon comes after the window it waits for is shown, should it never be drawn.
    static constexpr int LatestMs = 500;

    TrayOnFirstUse(TrayIcon& tray, Prompts& prompts);

    // Makes the icon with the application's icon and the launcher's hint; once, whoever asks first.
    void setUp();
    // Makes the icon once window has been drawn, or LatestMs after it is shown: making it (a
    // question to the session bus, the notification area's reply) would hold back the first paint.
    void setUpOnceDrawn(QWidget& window);

    TrayIcon& tray() { return m_tray; }
    Prompts& prompts() { return m_prompts; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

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

    TrayIcon& m_inner;
    QPointer<QWidget> m_window;
    bool m_done = false;
    Tray m_tray;
    Boxes m_prompts;
};

} // namespace Launcher
