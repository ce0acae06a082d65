#pragma once

#include <QIcon>

// Our own icon in every size we ship, for the tray, the windows and the message boxes.
QIcon applicationIcon();
