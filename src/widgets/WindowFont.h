#pragma once

#include <QStringList>

class QWidget;

// Gives a window of either program the font its controls were laid out for: Tahoma at 11 pixels
// where Tahoma is installed. Elsewhere the system's font stands in, in its condensed face, at the
// largest size from 11 pixels down at which every caption of the window fits its control.
void applyWindowFont(QWidget* window);

// The names of the window's labels, check boxes and buttons whose text is wider than the room their
// control gives it.
QStringList clippedCaptions(const QWidget* window);
