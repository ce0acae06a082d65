#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "receiver/ReceiverExchange.h"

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
    // Sends the commands of a list as the file says now.
    void send(CommandList list);
    // Sends [SendAfter] when it is due, then closes the port, when the program is ending at once and
    // nothing can be drawn: no balloon, and the pauses hold the thread without running any event.
    void switchOffWithoutDisplay();
    void disconnect();
    // From a handler run during a pause: the rest of the list under way is dropped and the pause ends
    // at once, the port left open for "SendAfter".
    void cutShort();

private:
    // Runs the exchange to its end, sleeping through its pauses.
    void run();
    void openFailed(const QString& text) override;
    void answered(const QString& announcement) override;
    void commandRefused(const QString& text) override;
    void portFailed(const QString& text) override;
    void showBalloon(const QString& text, bool warning);

    SettingsFile& m_settings;
    Sleeper& m_sleeper;
    Sleeper& m_blockingSleeper;
    TrayIcon& m_tray;
    Prompts& m_prompts;
    ReceiverExchange m_exchange;
    bool m_withoutDisplay = false;
    // The commands of the list under way that could not be read, as the user is told of them.
    QStringList m_refused;
};

} // namespace Launcher
