#include "desktopintegration/WindowFrame.h"

#include <QGuiApplication>

using namespace Qt::StringLiterals;

bool SystemWindowFrame::placeKnown() const
{
    return !QGuiApplication::platformName().startsWith(u"wayland"_s);
}

QMargins toolkitFrameMargins(const QWidget& window)
{
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    const QMargins margins(client.left() - frame.left(),
                           client.top() - frame.top(),
                           frame.right() - client.right(),
                           frame.bottom() - client.bottom());
    if (margins.left() < 0 || margins.top() < 0 || margins.right() < 0 || margins.bottom() < 0) {
        return {};
    }
    return margins;
}
