#include "launcher/WindowPlacement.h"

#include <utility>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "desktopintegration/WindowFrame.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsView.h"
#include "settings/SettingsWrite.h"

namespace Launcher {

namespace {

// The caption's height while the window manager has not told the frame.
constexpr int DefaultCaption = 24;

} // namespace

WindowPlacement::WindowPlacement(QWidget& window, WindowFrame& frame, std::function<QSize()> screenSize)
    : m_window(window)
    , m_frame(frame)
    , m_screenSize(std::move(screenSize))
{
    connect(&m_frame, &WindowFrame::changed, this, &WindowPlacement::followFrame);
}

void WindowPlacement::takeWindowBounds()
{
    m_geometry = OuterGeometry(m_window.frameGeometry());
}

QByteArray WindowPlacement::section() const
{
    return SettingsKeys::windowSectionName(m_screenSize());
}

void WindowPlacement::restore(const SettingsFile& settings)
{
    // The frame is asked for once the native window exists, so the window is shown where it belongs.
    m_window.winId();
    m_frame.follow(m_window);
    m_geometry.followFrame(m_frame.margins());
    // Each value is applied as soon as it is read, the section named anew for each read; what is
    // applied is what the desktop can hold of the values read so far.
    const QRect outer = m_geometry.outer();
    qint64 stored[] = {outer.left(), outer.top(), outer.width(), outer.height()};
    const SettingsKeys::Setting<int>* keys[]
        = {&SettingsKeys::Left, &SettingsKeys::Top, &SettingsKeys::Width, &SettingsKeys::Height};
    for (int i = 0; i < 4; ++i) {
        stored[i] = SettingsView(settings, SettingsKeys::Program::Launcher).read(keys[i]->in(section()));
        m_geometry = OuterGeometry(OuterGeometry::bounded(stored[0], stored[1], stored[2], stored[3], desktop()),
                                   m_geometry.frame());
        apply();
    }
}

void WindowPlacement::save(SettingsFile& settings) const
{
    using namespace SettingsKeys;
    const std::pair<const Setting<int>&, int (QRect::*)() const> keys[]
        = {{Left, &QRect::left}, {Top, &QRect::top}, {Width, &QRect::width}, {Height, &QRect::height}};
    // One locked read-edit-replace, so a configurator's save cannot land between two keys and be undone.
    SettingsBatch batch(settings);
    for (const auto& [key, value] : keys) {
        write(settings, key.in(section()), (m_geometry.outer().*value)());
    }
    batch.commit();
}

OuterGeometry::Desktop WindowPlacement::desktop() const
{
    OuterGeometry::Desktop desktop;
    for (const QScreen* screen : QGuiApplication::screens()) {
        desktop.screens.append(screen->geometry());
    }
    if (desktop.screens.isEmpty()) {
        desktop.screens.append(QRect(QPoint(), m_screenSize()));
    }
    const QMargins frame = m_geometry.frame();
    desktop.minimum = m_window.minimumSize().expandedTo(QSize(1, 1)).grownBy(frame);
    desktop.caption = frame.top() > 0 ? frame.top() : DefaultCaption;
    return desktop;
}

void WindowPlacement::apply()
{
    m_applying = true;
    m_sizeHold.follow(m_geometry.client().size());
    m_window.setGeometry(m_geometry.client());
    m_applying = false;
}

void WindowPlacement::shown(bool spontaneous)
{
    // While the window is not shown, what the window system reports of it is not taken: a box
    // before the first show runs the message loop, and a window manager may meanwhile report the
    // unmapped window where it was made. It is shown where the geometry says.
    if (!spontaneous) {
        apply();
    }
}

void WindowPlacement::movedOrResized()
{
    if (m_window.isVisible() && !m_applying
        && m_geometry.track(m_window.geometry(), m_frame.margins(), m_frame.placeKnown())) {
        apply();
    }
}

void WindowPlacement::followFrame()
{
    if (m_geometry.followFrame(m_frame.margins())) {
        apply();
    }
}

} // namespace Launcher
