#include "launcher/ReceiverSession.h"

#include "desktopintegration/TrayIcon.h"
#include "launcher/LauncherServices.h"
#include "platform/Sleeper.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsLists.h"
#include "settings/SettingsView.h"
#include "settings/TextCodec.h"
#include "widgets/Prompts.h"

namespace Launcher {

namespace {

constexpr int BalloonSeconds = 10;

} // namespace

ReceiverSession::ReceiverSession(SettingsFile& settings,
                                 ReceiverPort& port,
                                 Sleeper& sleeper,
                                 Sleeper& blockingSleeper,
                                 TrayIcon& tray,
                                 Prompts& prompts)
    : m_settings(settings)
    , m_sleeper(sleeper)
    , m_blockingSleeper(blockingSleeper)
    , m_tray(tray)
    , m_prompts(prompts)
    , m_exchange(port, *this)
{
}

void ReceiverSession::connect()
{
    using namespace SettingsKeys;
    const SettingsView stored(m_settings, Program::Launcher);
    m_exchange.open({textFromBytes(stored.read(RS232Port)),
                     stored.read(RS232BaudRate),
                     commandTerminator(stored.read(CR), stored.read(LF))});
    run();
}

bool ReceiverSession::isDue(CommandList list) const
{
    return (switchesOff(list) ? m_exchange.canSwitchOff() : m_exchange.isOpen())
        && SettingsView(m_settings, SettingsKeys::Program::Launcher).read(SettingsKeys::listSwitch(list))
        && SettingsLists::readListCount(m_settings, list) > 0;
}

void ReceiverSession::send(CommandList list)
{
    m_exchange.sendList(list, SettingsLists::readCommandList(m_settings, list));
    run();
    // Told once the list has gone out: a balloon of its own during the list would be replaced by the
    // next command's at once.
    if (!m_refused.isEmpty()) {
        showBalloon(m_refused.join(u'\n'), true);
        m_refused.clear();
    }
}

void ReceiverSession::run()
{
    Sleeper& sleeper = m_withoutDisplay ? m_blockingSleeper : m_sleeper;
    m_exchange.runToEnd([&sleeper](int pause) { sleeper.sleep(pause); });
}

void ReceiverSession::openFailed(const QString& text)
{
    Prompts::Prompt warning;
    warning.text = text;
    warning.caption = Title;
    warning.icon = Prompts::Icon::Warning;
    warning.buttons = Prompts::Buttons::Ok;
    m_prompts.ask(warning);
}

void ReceiverSession::answered(const QString& announcement)
{
    showBalloon(announcement, false);
}

void ReceiverSession::commandRefused(const QString& text)
{
    m_refused.append(text);
}

void ReceiverSession::portFailed(const QString& text)
{
    showBalloon(text, true);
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
    if (isDue(CommandList::After)) {
        send(CommandList::After);
    }
    disconnect();
}

void ReceiverSession::disconnect()
{
    m_exchange.close();
}

void ReceiverSession::cutShort()
{
    m_exchange.abandon();
    m_sleeper.wake();
}

} // namespace Launcher
