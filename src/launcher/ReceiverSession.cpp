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
// How long a port is waited for: one that does not exist yet at start-up (a USB receiver that appears
// a moment after login), or a line lost while the program ran, until its device is back.
constexpr int DeviceWaitMs = 3000;
constexpr int DeviceRetryMs = 100;

bool whileMissing(const ReceiverPort& port)
{
    return port.deviceMissing();
}

bool always(const ReceiverPort&)
{
    return true;
}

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
    m_baudRate = stored.read(RS232BaudRate);
    openWaiting(whileMissing);

    CommandTerminator = commandTerminator(stored.read(CR), stored.read(LF));
    pause(PauseAfterOpenMs);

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
    const auto& listSwitch
        = list == SettingsKeys::SendAfterSection ? SettingsKeys::SendAfter : SettingsKeys::SendBefore;
    return m_port.isOpen() && LauncherSettings(m_settings).read(listSwitch)
        && SettingsKeys::readListCount(m_settings, list) > 0;
}

void ReceiverSession::openWaiting(bool (*keepTrying)(const ReceiverPort&))
{
    for (int waited = 0; !m_port.open(m_portName, m_baudRate) && waited < DeviceWaitMs && keepTrying(m_port);
         waited += DeviceRetryMs) {
        pause(DeviceRetryMs);
    }
}

void ReceiverSession::reopen()
{
    m_reopened = true;
    // The same name finds the device again wherever it came back (a link under /dev/serial/by-id).
    m_port.close();
    openWaiting(always);
    if (!m_port.isOpen()) {
        throw PortError::lineLost();
    }
    pause(PauseAfterOpenMs);
}

void ReceiverSession::send(const QByteArray& list)
{
    const bool switchingOff = list == SettingsKeys::SendAfterSection;
    const int count = SettingsKeys::readListCount(m_settings, list);
    m_reopened = false;
    try {
        // A line lost while the program ran would take no command: it is opened again first.
        if (switchingOff && m_port.lineLost()) {
            reopen();
        }
        for (int i = 0; i < count; ++i) {
            sendCommand(list, i, switchingOff);
        }
    } catch (const PortError& error) {
        // The line is gone (an adapter pulled out): this list ends here and the port is closed, so
        // start-up or the close sequence goes on without it.
        showBalloon(portErrorText(m_portName, error.text()), true);
        disconnect();
    }
}

void ReceiverSession::write(const QByteArray& bytes, bool mayReopen)
{
    try {
        m_port.write(bytes);
    } catch (const PortError&) {
        // A line that failed without telling is found out by its first write.
        if (!mayReopen || m_reopened) {
            throw;
        }
        reopen();
        m_port.write(bytes);
    }
}

void ReceiverSession::sendCommand(const QByteArray& list, int index, bool switchingOff)
{
    const QByteArray command
        = m_settings.readString(list, SettingsKeys::listKey(SettingsKeys::CommandStem, index), QByteArray());
    // The stored bytes go out unchanged, as the receiver was configured to expect them.
    write(command + CommandTerminator, switchingOff && index == 0);
    pause(PauseAfterCommandMs);
    LastReply = m_port.read(ReplyBytes);
    if (!isAnswered(LastReply)) {
        return;
    }
    showBalloon(answeredText(switchingOff), false);
    if (switchingOff) {
        pause(PauseAfterSwitchedOffMs);
    }
}

void ReceiverSession::pause(int milliseconds)
{
    if (m_withoutDisplay) {
        BlockingSleeper().sleep(milliseconds);
    } else {
        m_sleeper.sleep(milliseconds);
    }
}

void ReceiverSession::showBalloon(const QString& text, bool warning)
{
    if (m_withoutDisplay) {
        return;
    }
    m_tray.showBalloon(
        Title, text, warning ? TrayIcon::BalloonIcon::Warning : TrayIcon::BalloonIcon::Information, BalloonSeconds);
}

void ReceiverSession::switchOffWithoutDisplay()
{
    m_withoutDisplay = true;
    if (isDue(SettingsKeys::SendAfterSection)) {
        send(SettingsKeys::SendAfterSection);
    }
    disconnect();
}

void ReceiverSession::disconnect()
{
    m_port.close();
}

} // namespace Launcher
