#pragma once

#include <optional>

#include <QMetaObject>
#include <QPointer>

#include "desktopintegration/WindowFrame.h"

// The frame as the platform reports it, until the test plays a window manager that tells one:
// tell() changes it and says so on the message loop, as a window manager does once it has framed
// the window.
class FakeWindowFrame final : public WindowFrame
{
public:
    void follow(QWidget& window) override { m_window = &window; }
    QMargins margins() const override
    {
        if (m_told) {
            return *m_told;
        }
        return m_window ? toolkitFrameMargins(*m_window) : QMargins();
    }

    bool placeKnown() const override { return m_placeKnown; }
    // Plays a window system that keeps the window's place to itself.
    void hidePlace() { m_placeKnown = false; }

    void tell(const QMargins& margins)
    {
        m_told = margins;
        QMetaObject::invokeMethod(
            this, [this] { emit changed(); }, Qt::QueuedConnection);
    }

private:
    QPointer<QWidget> m_window;
    std::optional<QMargins> m_told;
    bool m_placeKnown = true;
};
