#include "launcher/TMain.h"

#include "desktop/Prompts.h"
#include "desktopshell/TrayIcon.h"
#include "platform/ReceiverPort.h"
#include "platform/Sleeper.h"
#include "settings/SettingsKeys.h"
#include "settings/TextCodec.h"

using namespace Qt::StringLiterals;

namespace Launcher {

namespace {

constexpr int PauseAfterOpenMs = 50;
constexpr int PauseAfterCommandMs = 100;
constexpr int PauseAfterSwitchedOffMs = 5000;
constexpr int ReplyBytes = 255;
constexpr int BalloonSeconds = 10;

} // namespace

void TMain::ConnectReceiver()
{
    using namespace SettingsKeys;
    m_receiverPortName = textFromBytes(m_settings.readString(Settings, RS232Port, LauncherDefaults::RS232Port));
    const int baudRate = m_settings.readInteger(Settings, RS232BaudRate, LauncherDefaults::RS232BaudRate);
    m_services.port.open(m_receiverPortName, baudRate);

    CommandTerminator.clear();
    if (m_settings.readBool(Settings, CR, LauncherDefaults::CR)) {
        CommandTerminator = QByteArrayLiteral("\r");
    }
    if (m_settings.readBool(Settings, LF, LauncherDefaults::LF)) {
        CommandTerminator += '\n';
    }
    m_services.sleeper.sleep(PauseAfterOpenMs);

    if (!m_services.port.isOpen()) {
        Prompts::Prompt warning;
        warning.text = u"Nie udało się nawiązać połączenia na porcie "_s + m_receiverPortName;
        warning.caption = Title;
        warning.icon = Prompts::Icon::Warning;
        warning.buttons = Prompts::Buttons::Ok;
        m_services.prompts.ask(warning);
        return;
    }
    if (m_settings.readBool(Settings, SendBefore, LauncherDefaults::SendBefore)
        && readListCount(m_settings, SendBeforeSection) > 0) {
        SendReceiverCommands(SendBeforeSection);
    }
}

void TMain::SendReceiverCommands(const QByteArray& list)
{
    const bool switchingOff = list == SettingsKeys::SendAfterSection;
    const int count = SettingsKeys::readListCount(m_settings, list);
    try {
        for (int i = 0; i < count; ++i) {
            sendCommand(list, i, switchingOff);
        }
    } catch (const PortError& error) {
        // The line is gone (an adapter pulled out): this list ends here and the port is closed, so
        // start-up or the close sequence goes on without it.
        m_services.tray.showBalloon(Title,
                                    u"Błąd portu "_s + m_receiverPortName + u": "_s + error.text(),
                                    TrayIcon::BalloonIcon::Warning,
                                    BalloonSeconds);
        DisconnectReceiver();
    }
}

void TMain::sendCommand(const QByteArray& list, int index, bool switchingOff)
{
    const QByteArray command
        = m_settings.readString(list, SettingsKeys::listKey(SettingsKeys::CommandStem, index), QByteArray());
    // The stored bytes go out unchanged, as the receiver was configured to expect them.
    m_services.port.write(command + CommandTerminator);
    m_services.sleeper.sleep(PauseAfterCommandMs);
    LastReply = m_services.port.read(ReplyBytes);
    if (!LastReply.contains("OK")) {
        return;
    }
    m_services.tray.showBalloon(Title,
                                switchingOff ? u"Odbiornik GPS został wyłączony."_s
                                             : u"Odbiornik GPS został włączony."_s,
                                TrayIcon::BalloonIcon::Information,
                                BalloonSeconds);
    if (switchingOff) {
        m_services.sleeper.sleep(PauseAfterSwitchedOffMs);
    }
}

void TMain::DisconnectReceiver()
{
    m_services.port.close();
}

} // namespace Launcher
