#include "launcher/ReceiverSession.h"

#include "desktopintegration/TrayIcon.h"
#include "launcher/LauncherServices.h"
#include "platform/ReceiverExchange.h"
#include "platform/ReceiverPort.h"
#include "platform/Sleeper.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "settings/TextCodec.h"
#include "widgets/Prompts.h"

using namespace Qt::StringLiterals;

namespace Launcher {

namespace {

using namespace ReceiverExchange;

constexpr int BalloonSeconds = 10;

} // namespace

ReceiverSession::ReceiverSession(
    SettingsFile& settings, ReceiverPort& port, Sleeper& sleeper, TrayIcon& tray, Prompts& prompts)
    : m_settings(settings)
    , m_port(port)
    , m_sleeper(sleeper)
    , m_tray(tray)
    , m_prompts(prompts)
{
}

void ReceiverSession::connect()
{
    using namespace SettingsKeys;
    const LauncherSettings stored(m_settings);
    m_portName = textFromBytes(stored.read(RS232Port));
    const int baudRate = stored.read(RS232BaudRate);
    m_port.open(m_portName, baudRate);

    CommandTerminator = commandTerminator(stored.read(CR), stored.read(LF));
    m_sleeper.sleep(PauseAfterOpenMs);

    if (!m_port.isOpen()) {
        Prompts::Prompt warning;
        warning.text = openFailureText(m_portName, m_port.openFailureReason());
        warning.caption = Title;
        warning.icon = Prompts::Icon::Warning;
        warning.buttons = Prompts::Buttons::Ok;
        m_prompts.ask(warning);
    }
}

bool ReceiverSession::isDue(const QByteArray& list) const
{
    const auto& listSwitch = list == SettingsKeys::SendAfterSection ? SettingsKeys::SendAfter : SettingsKeys::SendBefore;
    return m_port.isOpen() && LauncherSettings(m_settings).read(listSwitch)
        && SettingsKeys::readListCount(m_settings, list) > 0;
}

void ReceiverSession::send(const QByteArray& list)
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
        m_tray.showBalloon(
            Title, portErrorText(m_portName, error.text()), TrayIcon::BalloonIcon::Warning, BalloonSeconds);
        disconnect();
    }
}

void ReceiverSession::sendCommand(const QByteArray& list, int index, bool switchingOff)
{
    const QByteArray command
        = m_settings.readString(list, SettingsKeys::listKey(SettingsKeys::CommandStem, index), QByteArray());
    // The stored bytes go out unchanged, as the receiver was configured to expect them.
    m_port.write(command + CommandTerminator);
    m_sleeper.sleep(PauseAfterCommandMs);
    LastReply = m_port.read(ReplyBytes);
    if (!isAnswered(LastReply)) {
        return;
    }
    m_tray.showBalloon(Title, answeredText(switchingOff), TrayIcon::BalloonIcon::Information, BalloonSeconds);
    if (switchingOff) {
        m_sleeper.sleep(PauseAfterSwitchedOffMs);
    }
}

void ReceiverSession::disconnect()
{
    m_port.close();
}

} // namespace Launcher
