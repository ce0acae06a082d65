#include "configurator/WindowStyle.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "widgets/WindowFont.h"

namespace Configurator {

void applyFixedWindowStyle(QWidget* window, const QSize& clientSize, WindowKind kind)
{
    Qt::WindowFlags flags
        = Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (kind == WindowKind::Main) {
        // A tool window has no taskbar entry, and the window is minimised and found again through it.
        flags |= Qt::Window | Qt::WindowMinimizeButtonHint;
    } else {
        flags |= Qt::Tool;
    }
    window->setWindowFlags(flags);
    window->setFixedSize(clientSize);
    applyWindowFont(window);
}

void centreOnDesktop(QWidget* window)
{
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        return;
    }
    const QRect desktop = screen->geometry();
    window->move(desktop.x() + (desktop.width() - window->width()) / 2,
                 desktop.y() + (desktop.height() - window->height()) / 2);
}

} // namespace Configurator
