#pragma once

#include <QByteArray>
#include <QString>

class Prompts;
class ReceiverPort;
class SettingsFile;
class Sleeper;
class TrayIcon;

namespace Launcher {

// The exchange with the GPS receiver over its serial line: opening the port as the settings say,
// sending a list of commands, telling the user in a balloon what the receiver answered, closing.
// A port that fails mid-list ends that list and closes the port; nothing is thrown. A line that was
// lost while the program ran (an adapter pulled out and pushed back) is opened again before the
// receiver is switched off.
class ReceiverSession final
{
public:
    ReceiverSession(SettingsFile& settings, ReceiverPort& port, Sleeper& sleeper, TrayIcon& tray, Prompts& prompts);

    // Opens the port and fixes the command terminator for the session; a port that does not open
    // is a warning.
    void connect();
    // Whether a list ([SendBefore] or [SendAfter]) goes out now: the port is open, the list's switch
    // is on and the list holds a command.
    bool isDue(const QByteArray& list) const;
    // Sends the commands of a list as the file says now.
    void send(const QByteArray& list);
    // Sends [SendAfter] when it is due, then closes the port, when the program is ending at once and
    // nothing can be drawn: no balloon, and the pauses hold the thread without running any event.
    void switchOffWithoutDisplay();
    void disconnect();

private:
    void sendCommand(const QByteArray& list, int index, bool switchingOff);
    void write(const QByteArray& bytes, bool mayReopen);
    // Opens the port as configured, trying again every moment while keepTrying says so, for a while.
    void openWaiting(bool (*keepTrying)(const ReceiverPort&));
    // Closes a lost line and opens it again, waiting a while for the device to come back; throws
    // PortError when it does not.
    void reopen();
    void pause(int milliseconds);
    void showBalloon(const QString& text, bool warning);

    SettingsFile& m_settings;
    ReceiverPort& m_port;
    Sleeper& m_sleeper;
    TrayIcon& m_tray;
    Prompts& m_prompts;
    // The port name as configured, for the messages about the port.
    QString m_portName;
    int m_baudRate = 0;
    // The line has been opened again during this list, which is not done twice.
    bool m_reopened = false;
    bool m_withoutDisplay = false;
    QByteArray CommandTerminator;
    QByteArray LastReply;
};

} // namespace Launcher
