#pragma once

#include "launcher/TMain.h"

namespace Launcher {

// Opens the launcher's settings the way start-up does, so that the receiver's operations can be
// driven one by one.
struct ReceiverTestAccess
{
    static void openSettings(TMain& window) { window.m_settings.open(window.settingsPath()); }
};

} // namespace Launcher
