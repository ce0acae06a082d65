#pragma once

#include <QObject>
#include <QSize>
#include <QTimer>

class QWidget;

namespace Launcher {

// Tiling compositors (sway) tile a new window across the screen unless it keeps one size. Each
// time the window is shown it keeps the size it is shown with while the compositor maps it, so
// such a compositor floats it at that size; a moment after it is shown and first painted it is
// sizeable again, and the window system is told so at once, even while the window is idle. KWin
// and mutter move and size the window as before; openbox did not move or size a window started
// so, so the launcher holds the size in Wayland sessions only.
class SizeHold final : public QObject
{
    Q_OBJECT

public:
    static constexpr int ReleaseMs = 1000;

    explicit SizeHold(QWidget& window);

    // Holds from the next show on; until then the window is sized as ever.
    void enable();
    bool held() const { return m_held; }
    // The program sizes the window: a held size becomes that size.
    void follow(const QSize& size);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void hold();
    void release();

    QWidget& m_window;
    QSize m_minimum;
    QSize m_maximum;
    QTimer m_release;
    bool m_enabled = false;
    bool m_held = false;
    bool m_painted = false;
};

} // namespace Launcher
