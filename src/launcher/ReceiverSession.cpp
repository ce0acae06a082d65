#include "launcher/ReceiverSession.h"

#include "desktopintegration/TrayIcon.h"
#include "launcher/LauncherServices.h"
#include "platform/ReceiverExchange.h"
#include "platform/ReceiverPort.h"
#include "platform/Sleeper.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsSchema.h"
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
    m_portName
        = textFromBytes(SettingsSchema::readString(m_settings, SettingsSchema::RS232Port, SettingsSchema::Launcher));
    const int baudRate
        = SettingsSchema::readInteger(m_settings, SettingsSchema::RS232BaudRate, SettingsSchema::Launcher);
    m_port.open(m_portName, baudRate);

    CommandTerminator
        = commandTerminator(SettingsSchema::readBool(m_settings, SettingsSchema::CR, SettingsSchema::Launcher),
                            SettingsSchema::readBool(m_settings, SettingsSchema::LF, SettingsSchema::Launcher));
    m_sleeper.sleep(PauseAfterOpenMs);

    if (!m_port.isOpen()) {
        Prompts::Prompt warning;
        warning.text = openFailureText(m_portName, m_port.openFailureReason());
        warning.caption = Title;
        warning.icon = Prompts::Icon::Warning;
        warning.buttons = Prompts::Buttons::Ok;
        m_prompts.ask(warning);
        return;
    }
    if (SettingsSchema::readBool(m_settings, SettingsSchema::SendBefore, SettingsSchema::Launcher)
        && readListCount(m_settings, SendBeforeSection) > 0) {
        send(SendBeforeSection);
    }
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

void ReceiverSession::switchOff()
{
    using namespace SettingsKeys;
    if (m_port.isOpen() && SettingsSchema::readBool(m_settings, SettingsSchema::SendAfter, SettingsSchema::Launcher)
        && readListCount(m_settings, SendAfterSection) > 0) {
        send(SendAfterSection);
    }
}

void ReceiverSession::disconnect()
{
    m_port.close();
}

} // namespace Launcher
