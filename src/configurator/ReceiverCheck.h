#pragma once

#include <QByteArrayList>
#include <QObject>
#include <QString>
#include <QTimer>

class ReceiverPort;

namespace Configurator {

// What the check runs: the port, line and lists as they stand in the window. A list whose box is
// unchecked is empty here.
struct CheckPlan
{
    QString portName;
    int baudRate = 9600;
    QByteArray terminator;
    QByteArrayList before;
    QByteArrayList after;
};

// The launcher's exchange with the receiver, run in steps on timers so the window stays live: open,
// the before-list with its pauses, listening, the after-list with its pauses, close. Whatever comes
// in is passed on as lines; a port that fails is told, closed, and never thrown.
class ReceiverCheck final : public QObject
{
    Q_OBJECT

public:
    enum class Stage { NotStarted, Opening, SendingBefore, Listening, SendingAfter, Ended };
    Q_ENUM(Stage)

    ReceiverCheck(ReceiverPort& port, const CheckPlan& plan, QObject* parent = nullptr);
    // Closes the port, sending nothing more.
    ~ReceiverCheck() override;

    void start();
    Stage stage() const { return m_stage; }
    // While listening: sends one command with the line ending; its reply comes in as lines.
    void sendByHand(const QByteArray& command);
    // Sends the after-list, then closes the port and ends. Called again meanwhile, or with nothing
    // to send, it closes and ends at once.
    void finish();

signals:
    void openFailed(const QString& text);
    void opened();
    void commandSent(const QByteArray& command);
    void linesReceived(const QByteArrayList& lines);
    // The receiver answered a command of a list: the launcher's announcement.
    void answered(const QString& announcement);
    void portFailed(const QString& text);
    void stageChanged(ReceiverCheck::Stage stage);
    // The port is closed and nothing is left running.
    void ended();

private:
    void setStage(Stage stage);
    // Runs next after a pause; one step waits at a time.
    void after(int milliseconds, void (ReceiverCheck::*next)());
    void stop();
    void afterOpenPause();
    void sendList(Stage stage, const QByteArrayList& commands);
    void sendNext();
    void readReply();
    void listen();
    void takeIn(const QByteArray& bytes);
    void end();
    // Runs a port call; a port that fails is told and closed. False then.
    template<typename Call> bool onPort(Call call);

    ReceiverPort& m_port;
    CheckPlan m_plan;
    Stage m_stage = Stage::NotStarted;
    QByteArrayList m_queue;
    QTimer m_step;
    void (ReceiverCheck::*m_next)() = nullptr;
    QTimer m_listen;
    // The start of a line not yet ended.
    QByteArray m_partial;
};

} // namespace Configurator
