#pragma once

#include <QIcon>

// Our own icon at 16, 32 and 48 pixels, for the tray, the windows and the message boxes. Built on
// the first call and shared after that: every caller gets the same icon, decoded once.
QIcon applicationIcon();
