#pragma once

class QWidget;

// Gives a window of either program the font its controls were laid out for: Tahoma at 11 pixels
// where Tahoma is installed, else the system's font in its condensed face at the same size.
void applyWindowFont(QWidget* window);
