#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QString>

#include "core/CommandList.h"

class ReceiverPort;
struct ReceiverCommand;

// The line the exchange opens: the port as configured, its speed, and what ends every command.
struct ExchangeLine
{
    QString portName;
    int baudRate = 0;
    // "\r", "\n", "\r\n" or nothing (commandTerminator).
    QByteArray terminator;
};

// A stored command that cannot be read, skipped: its number in its list counted from 1 (0 for one
// typed by hand), what is wrong with it in a few words, and the sentence the user is told.
struct RefusedCommand
{
    int number = 0;
    QString problem;
    QString text;
};

// What the exchange tells of itself as it goes; each program shows what it needs.
class ExchangeObserver
{
public:
    virtual ~ExchangeObserver() = default;
    virtual void opened() { }
    // The port did not open: the warning, naming the port and, where it can be told, why.
    virtual void openFailed(const QString& text) = 0;
    // A command went out: as stored, and the bytes written for it (none for a pause).
    virtual void commandSent(const QByteArray& stored, const QByteArray& written)
    {
        Q_UNUSED(stored)
        Q_UNUSED(written)
    }
    // The reply read after a command, possibly empty.
    virtual void replyRead(const QByteArray& reply) { Q_UNUSED(reply) }
    // The receiver answered a command of a list: the announcement of it.
    virtual void answered(const QString& announcement) = 0;
    // A stored command that cannot be read was skipped.
    virtual void commandRefused(const RefusedCommand& refused) = 0;
    // The port failed mid-exchange (the adapter pulled out): the warning. The port is closed by now
    // and what was still to be sent is dropped.
    virtual void portFailed(const QString& text) = 0;
};

// The exchange with the receiver that both programs run: open the port (waiting a while for a device
// that appears late), each command of a list as its form says (text with the line ending, bytes as
// they are, a pause, or skipped with a word to the user when it cannot be read), the pause after it,
// the reply read and tested for the answer, the longer pause after an answered switching-off command, and a
// line lost while the program ran, or lost during an earlier list, opened again before the receiver is
// switched off.
//
// The exchange never waits itself: step() does the next port calls and returns how long to pause
// before the next step, so that one program can sleep through the pauses and the other run them on
// timers. A port that fails ends the exchange and closes the port; nothing is thrown.
class ReceiverExchange final
{
public:
    // After the port is opened, before anything is sent.
    static constexpr int PauseAfterOpenMs = 50;
    // After each command, before its reply is read.
    static constexpr int PauseAfterCommandMs = 100;
    // After a switching-off command was answered, before the next one.
    static constexpr int PauseAfterSwitchedOffMs = 5000;
    // The most a reply read after a command takes of the waiting input.
    static constexpr int ReplyBytes = 255;
    // How long a port is waited for: one that does not exist yet (a USB receiver that appears a
    // moment after login), or a line lost while the program ran, until its device is back.
    static constexpr int DeviceWaitMs = 3000;
    static constexpr int DeviceRetryMs = 100;

    ReceiverExchange(ReceiverPort& port, ExchangeObserver& observer);

    // Each of these is queued behind what is still to be done.
    void open(const ExchangeLine& line);
    // A list of commands as stored.
    void sendList(CommandList list, const QByteArrayList& commands);
    // One command typed by hand, in any of the forms: written as a list's would be; its reply is left
    // to whoever reads on.
    void sendByHand(const QByteArray& command);
    // Bytes that go out as they are, at once, told to the observer as `shown`: a question that
    // changes nothing in the receiver. Its reply is left to whoever reads on.
    void sendQuery(const QByteArray& shown, const QByteArray& bytes);

    // What has come in by now, at most maxBytes, for a reader that listens between the lists; a port
    // that fails ends the exchange as it does during a list.
    QByteArray readWaiting(int maxBytes);

    // Runs the next steps: the pause in milliseconds to keep before calling again, or nothing when
    // all that was queued is done.
    std::optional<int> step();
    // Runs every step of what was queued, handing each pause to wait(), which keeps it.
    void runToEnd(const std::function<void(int)>& wait);
    bool isDone() const;
    // Whether the next step reads the reply to the command just written: the pause before it is no
    // time to read the line.
    bool replyDue() const { return m_stage == Stage::Reply; }
    // Drops what is queued or under way, leaving the port as it is.
    void abandon();
    void close();
    bool isOpen() const;
    // Whether the open line has hung up since it was opened (ReceiverPort::lineLost).
    bool lineLost() const;
    // Whether a switching-off list can go out: the port is open, or its line failed after it had been
    // opened and is opened again first.
    bool canSwitchOff() const;
    const ExchangeLine& line() const { return m_line; }

private:
    enum class Stage { Idle, Opening, Opened, Command, Reply, Reopening };
    struct Job
    {
        enum class Kind { Open, List, ByHand, Query };
        Kind kind = Kind::Open;
        CommandList list = CommandList::Before;
        QByteArrayList commands;
        // Query: what goes out.
        QByteArray bytes;
    };

    void begin(const Job& job);
    // One more try at opening; true when another try is due after a pause. At start a port is
    // waited for only while its device is missing; a lost line, whatever the open says.
    bool tryOpen(bool whileMissingOnly);
    void beginReopen();
    // A command typed by hand goes out at once; its reply is left to whoever reads on.
    void sendTyped(const QByteArray& command);
    void sendQueryNow(const QByteArray& shown, const QByteArray& bytes);
    // Writes a command sent on its own, not as part of a list, and tells it as `shown`; nothing is
    // read for it.
    void writeNow(const QByteArray& shown, const QByteArray& bytes);
    // What goes out for a stored command: the text with the line ending, or the bytes of its form;
    // nothing, told to the observer, for a form that cannot be read.
    std::optional<QByteArray> wireBytes(const QByteArray& command, const ReceiverCommand& form, int number);
    std::optional<int> sendCommand();
    std::optional<int> readReply();
    void fail(const QString& error);

    ReceiverPort& m_port;
    ExchangeObserver& m_observer;
    ExchangeLine m_line;
    QList<Job> m_queue;
    Job m_job;
    Stage m_stage = Stage::Idle;
    int m_waited = 0;
    qsizetype m_index = 0;
    // The line has been opened again during this list, which is not done twice.
    bool m_reopened = false;
    // Something of this list has been written.
    bool m_written = false;
    // What went out for the command whose reply is read next.
    QByteArray m_lastWritten;
    // The line has been opened, and it failed since: a switching-off list opens it again.
    bool m_lineOpened = false;
    bool m_lineFailed = false;
};

// Appended to every command: "\r", "\n", "\r\n" or nothing.
QByteArray commandTerminator(bool carriageReturn, bool lineFeed);

// Whether the receiver answered: "OK" anywhere in the reply, in capitals. An acknowledgement of the
// command just written counts as well (acknowledges()).
bool isAnswered(const QByteArray& reply);
