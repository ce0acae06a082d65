#include "launcher/TMain.h"

namespace Launcher {

void TMain::BuildChooser() {}
void TMain::FormResize() {}

} // namespace Launcher
