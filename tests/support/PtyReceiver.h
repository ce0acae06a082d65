#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QString>

// A stand-in GPS receiver on the master side of a pseudo-terminal. The launcher opens slavePath().
// Every byte the receiver gets is recorded. Commands are split on the terminator, or, with an
// empty terminator, at a pause in the input; each is answered by the next entry of the script
// (then by the default answer). It runs on a thread of its own (start) or is pumped by the test
// on its own thread (answerNext), for example from a fake sleeper.
class PtyReceiver
{
public:
    struct Answer
    {
        QByteArray bytes;
        int delayMs = 0;
    };
    static Answer ok() { return {QByteArrayLiteral("OK\r\n"), 0}; }
    static Answer none() { return {QByteArray(), 0}; }
    static Answer okAfter(int delayMs) { return {QByteArrayLiteral("OK\r\n"), delayMs}; }
    static Answer lowerCaseOk() { return {QByteArrayLiteral("ok\r\n"), 0}; }
    static Answer text(const QByteArray& bytes) { return {bytes, 0}; }
    // Exactly 300 characters of position sentences, sent unasked, then "OK".
    static Answer nmeaThenOk() { return {nmea(300) + QByteArrayLiteral("OK\r\n"), 0}; }
    static QByteArray nmea(int length);

    PtyReceiver();
    ~PtyReceiver();
    PtyReceiver(const PtyReceiver&) = delete;
    PtyReceiver& operator=(const PtyReceiver&) = delete;

    bool isValid() const { return m_error.isEmpty(); }
    QString errorText() const { return m_error; }
    // "/dev/pts/N".
    QString slavePath() const { return m_slavePath; }

    // Configure before the exchange starts.
    void setTerminator(const QByteArray& terminator) { m_terminator = terminator; }
    void setScript(const QList<Answer>& script) { m_script = script; }
    void setDefaultAnswer(const Answer& answer) { m_defaultAnswer = answer; }
    // Answers each command by what it says, in place of the script; for a line that other programs
    // write to as well.
    void setAnswerer(std::function<Answer(const QByteArray&)> answerer) { m_answerer = std::move(answerer); }
    // On receiving command number `count` (counted from 1) the master is closed, unanswered: the
    // receiver is pulled out.
    void closeAfterCommands(int count) { m_closeAfter = count; }
    // Sent unasked every periodMs while the receiver runs, as a receiver sends its position.
    void setUnasked(const QByteArray& bytes, int periodMs) { setUnasked(QList<QByteArray> {bytes}, periodMs); }
    // Sent unasked while the receiver runs: first atStart, then one piece every periodMs, in turn
    // and round again, as a receiver sends its output from power-up.
    void setUnasked(const QList<QByteArray>& pieces, int periodMs, const QByteArray& atStart = {})
    {
        m_unasked = pieces;
        m_unaskedPeriodMs = periodMs;
        m_atStart = atStart;
    }
    // Stops the unasked output, or lets it go on where it stopped; on the receiver's thread too.
    void setSending(bool sending) { m_sending = sending; }
    bool isSending() const { return m_sending; }
    // Lets go of the slave side, for a program that opens the device only when nobody else has it.
    void releaseSlave();
    // Called on the receiver's thread with each command as it completes, before it is answered.
    void setOnCommand(std::function<void(const QByteArray&)> onCommand) { m_onCommand = std::move(onCommand); }

    // Runs the receiver on its own thread until stop() or destruction.
    void start();
    void stop();

    // Pumped use: waits up to timeoutMs for the next command, answers it (a delayed answer is
    // sent once due, at this or a later call) and returns once the answer is readable on the
    // slave side. False when no command came.
    bool answerNext(int timeoutMs = 5000);

    // Waits (on any thread) until `count` commands have been received.
    bool waitForCommands(int count, int timeoutMs = 10000) const;

    QByteArray received() const;
    QList<QByteArray> commands() const;
    bool isClosed() const { return m_closed; }

private:
    struct Pending
    {
        QByteArray bytes;
        qint64 dueMs;
    };

    // One round: takes in what arrived within timeoutMs, answers complete commands and sends
    // answers that are due. Returns the number of commands completed.
    int step(int timeoutMs);
    void takeCommands(QList<QByteArray>& completed, bool pauseSeen);
    void send(const QByteArray& bytes);
    void closeMaster();
    int slaveQueued() const;

    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    QString m_error;
    QByteArray m_terminator;
    QList<Answer> m_script;
    Answer m_defaultAnswer = none();
    int m_closeAfter = 0;
    std::function<void(const QByteArray&)> m_onCommand;
    std::function<Answer(const QByteArray&)> m_answerer;
    int m_pauseMs = 40;
    QList<QByteArray> m_unasked;
    qsizetype m_unaskedNext = 0;
    QByteArray m_atStart;
    int m_unaskedPeriodMs = 0;
    qint64 m_unaskedDueMs = 0;
    std::atomic<bool> m_sending {true};

    mutable std::mutex m_mutex;
    QByteArray m_received;
    QByteArray m_partial;
    QList<QByteArray> m_commands;
    QList<Pending> m_pending;
    QElapsedTimer m_clock;
    qint64 m_lastByteMs = 0;
    std::atomic<bool> m_closed {false};
    std::atomic<bool> m_stopping {false};
    // Runs on its own thread: its answers need not be waited for, and a reader with an event loop
    // takes them out of the queue at once.
    std::atomic<bool> m_threaded {false};
    std::thread m_thread;
};
