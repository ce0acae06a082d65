#pragma once

#include <QIcon>

// Our own icon at 16, 32 and 48 pixels, for the tray, the windows and the message boxes. Built on
// the first call and shared after that: every caller gets the same icon, decoded once.
QIcon applicationIcon();

// Called before the application is made. Where no session bus can be found, tells libdbus so: the
// tray icon would otherwise wait while libdbus tries to start one through dbus-launch. A desktop
// with a bus, or with dbus-launch to start one, is left as it is.
void skipMissingSessionBus();
