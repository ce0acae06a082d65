#pragma once

// Called before the application is made. Where no session bus can be found, tells libdbus so: the
// tray icon and the accessibility bridge would otherwise wait while libdbus tries to start one
// through dbus-launch. A desktop with a bus, or with dbus-launch to start one, is left as it is.
void skipMissingSessionBus();
