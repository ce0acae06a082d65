#include "configurator/WindowStyle.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

using namespace Qt::StringLiterals;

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

    // The controls sit at fixed pixel positions laid out for Tahoma, so the font is sized in pixels
    // too (11 pixels is 8 points at 96 dots per inch, whatever the display reports). Without
    // Tahoma the system's font takes its condensed face, where it has one, to keep the captions
    // inside their boxes.
    QFont font = window->font();
    const QString tahoma = u"Tahoma"_s;
    if (QFontDatabase::families().contains(tahoma, Qt::CaseInsensitive)) {
        font.setFamily(tahoma);
    } else {
        font.setStretch(QFont::SemiCondensed);
    }
    font.setPixelSize(11);
    window->setFont(font);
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
