#include "launcher/OuterGeometry.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include <QWidget>

namespace Launcher {

namespace {

// A side of a rectangle in 64 bits, its end one past its last pixel.
struct Span
{
    qint64 first;
    qint64 end;
};

Span horizontal(const QRect& rect)
{
    return {rect.left(), qint64(rect.left()) + rect.width()};
}

Span vertical(const QRect& rect)
{
    return {rect.top(), qint64(rect.top()) + rect.height()};
}

bool overlap(const Span& a, const Span& b)
{
    return a.first < b.end && b.first < a.end;
}

// The start nearest to start within [least, most], or least where the range is empty.
qint64 nearest(qint64 start, qint64 least, qint64 most)
{
    return std::max(least, std::min(start, most));
}

} // namespace

QRect OuterGeometry::bounded(qint64 left, qint64 top, qint64 width, qint64 height, const Desktop& desktop)
{
    // Without a screen to go by, no window is larger than the toolkit allows.
    const QList<QRect> screens
        = desktop.screens.isEmpty() ? QList<QRect>({QRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)}) : desktop.screens;
    QRect virtualDesktop;
    for (const QRect& screen : screens) {
        virtualDesktop |= screen;
    }
    width = std::max<qint64>(std::min<qint64>(width, virtualDesktop.width()), desktop.minimum.width());
    height = std::max<qint64>(std::min<qint64>(height, virtualDesktop.height()), desktop.minimum.height());

    const qint64 caption = std::clamp<qint64>(desktop.caption, 1, std::max<qint64>(height, 1));
    const Span across {left, left + width};
    const Span down {top, top + caption};
    const bool seen = std::any_of(screens.cbegin(), screens.cend(), [&](const QRect& screen) {
        return overlap(across, horizontal(screen)) && overlap(down, vertical(screen));
    });
    if (!seen) {
        qint64 shortest = std::numeric_limits<qint64>::max();
        qint64 toLeft = left;
        qint64 toTop = top;
        for (const QRect& screen : screens) {
            const Span x = horizontal(screen);
            const Span y = vertical(screen);
            const qint64 grip = std::min<qint64>({CaptionGrip, width, screen.width()});
            const qint64 newLeft = nearest(left, x.first - width + grip, x.end - grip);
            const qint64 newTop = nearest(top, y.first, y.end - caption);
            const qint64 distance = std::abs(newLeft - left) + std::abs(newTop - top);
            if (distance < shortest) {
                shortest = distance;
                toLeft = newLeft;
                toTop = newTop;
            }
        }
        left = toLeft;
        top = toTop;
    }
    return QRect(int(left), int(top), int(width), int(height));
}

bool OuterGeometry::followFrame(const QMargins& frame)
{
    if (frame == m_frame) {
        return false;
    }
    m_frame = frame;
    return true;
}

bool OuterGeometry::track(const QRect& client, const QMargins& frame, bool placeKnown)
{
    if (frame != m_frame) {
        return followFrame(frame);
    }
    const QRect outer = client.marginsAdded(m_frame);
    m_outer = placeKnown ? outer : QRect(m_outer.topLeft(), outer.size());
    return false;
}

} // namespace Launcher
