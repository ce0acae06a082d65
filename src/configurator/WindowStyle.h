#pragma once

#include <QSize>

class QWidget;

namespace Configurator {

// A fixed-size tool window of this client size in the programs' window font, with a system menu
// and, for the main window, a minimise button.
void applyToolWindowStyle(QWidget* window, const QSize& clientSize, bool minimisable);

// Centres the window on the desktop it is about to be shown on.
void centreOnDesktop(QWidget* window);

} // namespace Configurator
