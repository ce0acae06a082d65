#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include "receiver/ReceiverExchange.h"
#include "receiver/SwitchOffProof.h"

class Prompts;
class ReceiverPort;
class SettingsFile;
class Sleeper;
class TrayIcon;

namespace Launcher {

// The launcher's run of the exchange with the GPS receiver: the port and lists as the settings say,
// each pause slept through as it comes, the user told in a balloon what the receiver answered and in
// a box when the port did not open. A port that fails mid-list ends that list with a warning balloon
// and closes the port; nothing is thrown.
class ReceiverSession final : private ExchangeObserver
{
public:
    // sleeper keeps painting through the pauses; blockingSleeper runs nothing meanwhile, for the end
    // without a display.
    ReceiverSession(SettingsFile& settings,
                    ReceiverPort& port,
                    Sleeper& sleeper,
                    Sleeper& blockingSleeper,
                    TrayIcon& tray,
                    Prompts& prompts);

    // Opens the port and fixes the line ending for the session; a port that does not open is a
    // warning.
    void connect();
    // Whether a list goes out now: the port is open (for "SendAfter", also a line that failed after it
    // had been opened: it is opened again), the list's switch is on and the list holds a command.
    bool isDue(CommandList list) const;
    // Sends the commands of a list as the file says now. After a list that switches the receiver off,
    // with proving on, listens until the receiver is proven quiet or still sending (SwitchOffProof),
    // and tells which: a line on standard error, the tray's hint, and a warning balloon when it still
    // sends.
    void send(CommandList list);
    // Whether the switch-off is proven before the end: on for the ordinary ends, off for an end asked
    // from outside, which waits for nothing.
    void setProving(bool proving) { m_proving = proving; }
    bool isProving() const { return m_proving; }
    // Whether a warning was shown at the end (a command skipped, the receiver still sending), which
    // the user should have time to read.
    bool endWarningShown() const { return m_endWarningShown; }
    // Sends [SendAfter] when it is due, then closes the port, when the program is ending at once and
    // nothing can be drawn: no balloon, and the pauses hold the thread without running any event.
    void switchOffWithoutDisplay();
    void disconnect();
    // From a handler run during a pause: the rest of the list under way is dropped and the pause ends
    // at once, the port left open for "SendAfter".
    void cutShort();

    // The most a balloon of the tray shows.
    static constexpr qsizetype BalloonLength = 255;

private:
    // Runs the exchange to its end, sleeping through its pauses; with listening, the pauses that wait
    // for no reply are spent reading what the receiver sends.
    void run(bool listening = false);
    // Sleeps for the pause in short steps, taking in what comes meanwhile.
    void listen(int milliseconds);
    // Takes in what is waiting on the line, a bounded amount; whether anything came.
    bool takeWaiting();
    void proveSwitchedOff();
    void tellRefused(CommandList list);
    void setState(const QString& state);
    qint64 now() const;
    void openFailed(const QString& text) override;
    void answered(const QString& announcement) override;
    void replyRead(const QByteArray& reply) override;
    void commandRefused(const RefusedCommand& refused) override;
    void portFailed(const QString& text) override;
    void showBalloon(const QString& text, bool warning);

    SettingsFile& m_settings;
    Sleeper& m_sleeper;
    Sleeper& m_blockingSleeper;
    TrayIcon& m_tray;
    Prompts& m_prompts;
    ReceiverExchange m_exchange;
    bool m_withoutDisplay = false;
    bool m_proving = false;
    CommandList m_sending = CommandList::Before;
    bool m_endWarningShown = false;
    // Whether the receiver sent anything unasked since the port opened: one that never did proves
    // nothing by its silence.
    bool m_heard = false;
    // The time slept through, and the time passed, since the session began: the proof's clock is
    // the later of the two (now()).
    qint64 m_sleptMs = 0;
    QElapsedTimer m_clock;
    SwitchOffProof m_proof;
    // The commands of the list under way that could not be read.
    QList<RefusedCommand> m_refused;
};

} // namespace Launcher
