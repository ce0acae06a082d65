#pragma once

#include <memory>

#include <QByteArrayList>
#include <QObject>
#include <QString>
#include <QTimer>

#include "receiver/ReceiverExchange.h"

class ReceiverPort;

namespace Configurator {

// What the check runs: the port, line and lists as they stand in the window. A list whose box is
// unchecked is empty here.
struct CheckPlan
{
    ExchangeLine line;
    QByteArrayList before;
    QByteArrayList after;
};

// The launcher's exchange with the receiver, its steps run on timers so the window stays live: open,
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
    // A stored or typed command that cannot be read was skipped: why.
    void commandRefused(const QString& text);
    void stageChanged(ReceiverCheck::Stage stage);
    // The port is closed and nothing is left running.
    void ended();

private:
    void setStage(Stage stage);
    // Runs the exchange's next steps, and the step after a pause on a timer.
    void runSteps();
    // All that was queued is done: on to the next stage.
    void stepsDone();
    void sendList(Stage stage, const QByteArrayList& commands);
    void stop();
    void listen();
    void takeIn(const QByteArray& bytes);
    void end();

    // Passes on what the exchange tells as the check's signals.
    class Relay;
    std::unique_ptr<Relay> m_relay;
    CheckPlan m_plan;
    ReceiverExchange m_exchange;
    Stage m_stage = Stage::NotStarted;
    QTimer m_step;
    QTimer m_listen;
    // The start of a line not yet ended.
    QByteArray m_partial;
};

} // namespace Configurator
