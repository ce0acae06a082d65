#include "configurator/WindowStyle.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "desktop/WindowFont.h"

namespace Configurator {

void applyToolWindowStyle(QWidget* window, const QSize& clientSize, bool minimisable)
{
    Qt::WindowFlags flags = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowCloseButtonHint;
    if (minimisable) {
        flags |= Qt::WindowMinimizeButtonHint;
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
