#pragma once

#include <memory>

#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QWidget>

// What the window manager's frame adds around a top-level window's client area. Some systems tell
// it only once the window is shown and framed, and tell it again when it changes.
class WindowFrame : public QObject
{
    Q_OBJECT

public:
    // Starts following the frame of a window whose native window exists, and asks the window manager
    // for the frame the window will get where it can tell that before the window is shown.
    virtual void follow(QWidget& window) = 0;
    // The frame as last told; no margins while it is not known.
    virtual QMargins margins() const = 0;
    // Whether the window system tells where a top-level window is. Where it does not (Wayland keeps
    // a window's place from the program), the place the toolkit reports is not the window's.
    virtual bool placeKnown() const { return true; }

signals:
    // The margins changed; told after the fact, on the message loop.
    void changed();
};

class SystemWindowFrame final : public WindowFrame
{
    Q_OBJECT

public:
    SystemWindowFrame();
    ~SystemWindowFrame() override;

    void follow(QWidget& window) override;
    QMargins margins() const override;
    bool placeKnown() const override;

private:
    QPointer<QWidget> m_window;
    // Where the window system tells the frame itself: what it told, and what listens for it.
    struct Native;
    std::unique_ptr<Native> m_native;
};

// What the toolkit reports of a window's frame: its frame geometry less its geometry, no margins
// while that is not a frame around the window.
QMargins toolkitFrameMargins(const QWidget& window);
