#pragma once

#include <functional>

#include <QByteArray>
#include <QObject>
#include <QSize>

#include "launcher/OuterGeometry.h"
#include "launcher/SizeHold.h"

class QWidget;
class SettingsFile;
class WindowFrame;

namespace Launcher {

// Where the launcher's window sits: its outer bounds, stored per screen resolution, brought onto
// the desktop's screens when restored, and kept as the user moves and sizes the window under
// whatever frame the window manager puts around it. The window forwards its show, move and resize.
class WindowPlacement final : public QObject
{
    Q_OBJECT

public:
    // screenSize: the screen size now, which names the section of the stored bounds.
    WindowPlacement(QWidget& window, WindowFrame& frame, std::function<QSize()> screenSize);

    // Takes the window's bounds as its form gives them, until restore() replaces them.
    void takeWindowBounds();
    // Reads Left, Top, Width and Height, the section named anew for each, and applies each value
    // as soon as it is read.
    void restore(const SettingsFile& settings);
    // Writes the bounds as applied or last seen while the window was shown, in one locked write.
    void save(SettingsFile& settings) const;

    // From the window's events. A show the window system reports of itself is not applied.
    void shown(bool spontaneous);
    void movedOrResized();

    // The window keeps its size while a window manager maps it, so a tiling one floats it.
    void holdSizeWhileMapped() { m_sizeHold.enable(); }

private:
    QByteArray section() const;
    OuterGeometry::Desktop desktop() const;
    void apply();
    void followFrame();

    QWidget& m_window;
    WindowFrame& m_frame;
    std::function<QSize()> m_screenSize;
    // As applied at start-up and as last seen while shown.
    OuterGeometry m_geometry;
    bool m_applying = false;
    SizeHold m_sizeHold {m_window};
};

} // namespace Launcher
