#include "launcher/TMain.h"

namespace Launcher {

void TMain::ConnectReceiver() {}
void TMain::SendReceiverCommands(const QByteArray&) {}
void TMain::DisconnectReceiver() {}

} // namespace Launcher
