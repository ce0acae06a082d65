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
// A port that fails mid-list ends that list and closes the port; nothing is thrown.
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
    void disconnect();

private:
    void sendCommand(const QByteArray& list, int index, bool switchingOff);

    SettingsFile& m_settings;
    ReceiverPort& m_port;
    Sleeper& m_sleeper;
    TrayIcon& m_tray;
    Prompts& m_prompts;
    // The port name as configured, for the messages about the port.
    QString m_portName;
    QByteArray CommandTerminator;
    QByteArray LastReply;
};

} // namespace Launcher
