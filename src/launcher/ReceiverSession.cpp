#include "launcher/ReceiverSession.h"

#include <algorithm>
#include <cstdio>

#include "desktopintegration/TrayIcon.h"
#include "launcher/LauncherServices.h"
#include "platform/Sleeper.h"
#include "receiver/CommandForm.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsLists.h"
#include "settings/SettingsView.h"
#include "settings/TextCodec.h"
#include "widgets/Prompts.h"

using namespace Qt::StringLiterals;

namespace Launcher {

namespace {

constexpr int BalloonSeconds = 10;
// The line is looked at this often while the receiver is listened to.
constexpr int ListenStepMs = 50;
// What one look takes in at most: as much as the line keeps, a few times over.
constexpr int ReadBytes = 1024;
constexpr int LookReads = 8;

// One line on standard error, for the journal of a run started at login.
void journal(const QString& text)
{
    std::fprintf(stderr, "%s: %s\n", Title.toUtf8().constData(), text.toUtf8().constData());
    std::fflush(stderr);
}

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
    m_clock.start();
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
    const bool proving = switchesOff(list) && m_proving && !m_withoutDisplay;
    if (proving) {
        // What the receiver sent while the program ran waits on the line.
        takeWaiting();
    }
    m_sending = list;
    m_exchange.sendList(list, SettingsLists::readCommandList(m_settings, list));
    run(proving);
    // Told once the list has gone out: a balloon of its own during the list would be replaced by the
    // next command's at once.
    tellRefused(list);
    if (proving && m_exchange.isOpen()) {
        proveSwitchedOff();
    }
}

void ReceiverSession::run(bool listening)
{
    Sleeper& sleeper = m_withoutDisplay ? m_blockingSleeper : m_sleeper;
    m_exchange.runToEnd([this, listening, &sleeper](int pause) {
        if (listening && !m_exchange.replyDue()) {
            listen(pause);
        } else {
            sleeper.sleep(pause);
            m_sleptMs += pause;
        }
    });
}

void ReceiverSession::listen(int milliseconds)
{
    for (int left = milliseconds; left > 0;) {
        const int step = std::min(left, ListenStepMs);
        m_sleeper.sleep(step);
        m_sleptMs += step;
        left -= step;
        takeWaiting();
    }
}

bool ReceiverSession::takeWaiting()
{
    bool came = false;
    // A line that hung up is opened again before the list, not read: the read would fail.
    for (int i = 0; i < LookReads && m_exchange.isOpen() && !m_exchange.lineLost(); ++i) {
        if (m_exchange.readWaiting(ReadBytes).isEmpty()) {
            break;
        }
        came = true;
    }
    if (came) {
        m_heard = true;
        m_proof.bytesArrived(now());
    }
    return came;
}

qint64 ReceiverSession::now() const
{
    // A loaded machine sleeps longer than asked, a test's sleeper not at all: the later of the two
    // clocks is the one the receiver's bytes were really waited for by.
    return std::max(m_sleptMs, m_clock.elapsed());
}

void ReceiverSession::replyRead(const QByteArray& reply)
{
    // An answer is no sign of output: a modem's AT port answers and sends nothing unasked.
    if (!reply.isEmpty()) {
        m_proof.bytesArrived(now());
    }
}

void ReceiverSession::proveSwitchedOff()
{
    m_proof.listSent(now());
    // An end asked from outside meanwhile waits no longer.
    while (!m_proof.isSettled(now()) && m_exchange.isOpen() && m_proving) {
        listen(ListenStepMs);
    }
    if (!m_proof.isSettled(now())) {
        return;
    }
    // A receiver that sent nothing unasked while the port was open proves nothing by its silence.
    if (!m_heard) {
        journal(u"Odbiornik GPS nie wysłał nic, odkąd port został otwarty: nie da się sprawdzić, czy się wyłączył."_s);
        return;
    }
    if (m_proof.verdict(now()) == SwitchOffProof::Verdict::Quiet) {
        setState(u"odbiornik GPS ucichł"_s);
        journal(u"Odbiornik GPS ucichł po wysłaniu poleceń %1."_s.arg(commandListCaption(CommandList::After)));
        return;
    }
    setState(u"odbiornik GPS nadal nadaje"_s);
    journal(u"Odbiornik GPS nadal nadaje po wysłaniu poleceń %1."_s.arg(commandListCaption(CommandList::After)));
    showBalloon(u"Odbiornik GPS nadal nadaje po wysłaniu poleceń %1, więc może rozładowywać akumulator. Sprawdź "
                u"te polecenia przyciskiem „Sprawdź odbiornik…” w konfiguratorze."_s.arg(
                    commandListCaption(CommandList::After)),
                true);
    m_endWarningShown = true;
}

void ReceiverSession::tellRefused(CommandList list)
{
    if (m_refused.isEmpty()) {
        return;
    }
    QStringList texts;
    QList<int> numbers;
    for (const RefusedCommand& refused : std::as_const(m_refused)) {
        texts.append(refused.text);
        numbers.append(refused.number);
    }
    QString text = texts.join(u'\n');
    if (text.size() > BalloonLength) {
        text = commandsProblemText(list, numbers, m_refused.constFirst().problem, BalloonLength);
    }
    m_refused.clear();
    showBalloon(text, true);
    m_endWarningShown = m_endWarningShown || switchesOff(list);
}

void ReceiverSession::setState(const QString& state)
{
    if (!m_withoutDisplay) {
        m_tray.setHint(Title + u": "_s + state);
    }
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
    setState(switchesOff(m_sending) ? u"odbiornik GPS wyłączony"_s : u"odbiornik GPS włączony"_s);
}

void ReceiverSession::commandRefused(const RefusedCommand& refused)
{
    m_refused.append(refused);
}

void ReceiverSession::portFailed(const QString& text)
{
    showBalloon(text, true);
    setState(text);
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
