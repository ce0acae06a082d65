#include "launcher/OuterGeometry.h"

namespace Launcher {

bool OuterGeometry::followFrame(const QMargins& frame)
{
    if (frame == m_frame) {
        return false;
    }
    m_frame = frame;
    return true;
}

bool OuterGeometry::track(const QRect& client, const QMargins& frame)
{
    if (frame != m_frame) {
        return followFrame(frame);
    }
    m_outer = client.marginsAdded(m_frame);
    return false;
}

} // namespace Launcher
