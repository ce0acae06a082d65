#pragma once

#include <QSize>

class QWidget;

namespace Configurator {

enum class WindowKind {
    // A window of its own with an entry in the taskbar, a system menu and a minimise button.
    Main,
    // A tool window over the main one, with a system menu only.
    Dialog,
};

// A fixed-size window of this client size in the programs' window font.
void applyFixedWindowStyle(QWidget* window, const QSize& clientSize, WindowKind kind);

// Centres the window on the desktop it is about to be shown on.
void centreOnDesktop(QWidget* window);

} // namespace Configurator
