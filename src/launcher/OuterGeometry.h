#pragma once

#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>

namespace Launcher {

// A window's geometry as stored: its outer bounds, the window manager's frame included. Qt sizes
// and, once the window exists, places a top-level window by its client area, and a window manager
// may tell the frame around it only once it has framed the window; so the client area is the outer
// geometry less the frame known so far, and follows the frame when it is told.
class OuterGeometry final
{
public:
    // Where a window can go: the screens' areas in desktop coordinates, and the smallest outer size
    // the window takes.
    struct Desktop
    {
        QList<QRect> screens;
        QSize minimum;
        // The height of the caption, the part of the window that must stay on a screen.
        int caption = 0;
    };

    // How much of the caption's width is brought onto a screen when a stored place leaves none there.
    static constexpr int CaptionGrip = 40;

    // Stored outer bounds as read, brought into what the desktop can hold: a size at most the
    // virtual desktop's and at least the minimum, and a place that leaves part of the caption on a
    // screen; when none is left, the least move that puts the caption's height and CaptionGrip
    // pixels of its width on the nearest screen. Bounds the desktop holds come back as they are.
    // Worked out in 64 bits, so no stored value overflows.
    static QRect bounded(qint64 left, qint64 top, qint64 width, qint64 height, const Desktop& desktop);

    OuterGeometry() = default;
    explicit OuterGeometry(const QRect& outer, const QMargins& frame = QMargins())
        : m_outer(outer)
        , m_frame(frame)
    {
    }

    const QRect& outer() const { return m_outer; }
    const QMargins& frame() const { return m_frame; }
    QRect client() const { return m_outer.marginsRemoved(m_frame); }

    // A frame that comes or changes keeps the outer bounds. True when the client area changed with
    // it and has to be applied to the window.
    bool followFrame(const QMargins& frame);
    // The client area the window reports, under the frame known now. What is reported before a new
    // frame is followed belongs to the old one: then the frame is followed instead, and the answer is
    // as followFrame's. Where the window system keeps the window's place to itself, only the size
    // reported is taken: the place stays the one last known.
    bool track(const QRect& client, const QMargins& frame, bool placeKnown = true);

private:
    QRect m_outer;
    // The frame m_outer was applied or seen with.
    QMargins m_frame;
};

} // namespace Launcher
