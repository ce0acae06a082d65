#pragma once

#include <atomic>
#include <memory>

#include <QByteArrayList>
#include <QObject>
#include <QString>
#include <QThread>

#include "receiver/ReceiverExchange.h"
#include "receiver/ReceiverIdentity.h"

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

// The launcher's exchange with the receiver, its steps run on timers on a thread of its own, so that
// no open, write or wait of the port holds the window: open, the before-list with its pauses,
// listening, the after-list with its pauses, close. While listening a list can be sent again and
// the check listens on. Whatever comes in is passed on as it came; a port that fails is told,
// closed, and never thrown. The port is the check's from its creation to its end, then the
// creating thread's again.
class ReceiverCheck final : public QObject
{
    Q_OBJECT

public:
    enum class Stage {
        NotStarted,
        Opening,
        SendingBefore,
        Listening,
        // The after-list goes out now and the port stays open.
        SwitchingOff,
        // The after-list goes out and the port is closed.
        SendingAfter,
        Ended
    };
    Q_ENUM(Stage)

    ReceiverCheck(ReceiverPort& port, const CheckPlan& plan, QObject* parent = nullptr);
    // Closes the port, sending nothing more; waits for a port call under way to return.
    ~ReceiverCheck() override;

    void start();
    Stage stage() const { return m_stage; }
    const CheckPlan& plan() const { return m_plan; }
    // The lists as they now stand in the window, for what is sent from now on.
    void setLists(const QByteArrayList& before, const QByteArrayList& after);
    // While listening: sends one command as a list's would go; its reply comes in with the rest.
    void sendByHand(const QByteArray& command);
    // While listening: asks the receiver who it is; the answer comes in with the rest.
    void sendQuery(const IdentityQuery& query);
    // While listening: sends the before-list or the after-list now, then listens on.
    void sendListNow(CommandList list);
    // The after-list went out (and the before-list not since): closing sends it no second time.
    bool switchedOff() const { return m_switchedOff; }
    // Sends the after-list unless it went out already, then closes the port and ends. Called again
    // meanwhile, or with nothing to send, it closes and ends at once.
    void finish();

signals:
    void openFailed(const QString& text);
    void opened();
    // A command went out: as stored, and the bytes written for it.
    void commandSent(const QByteArray& stored, const QByteArray& written);
    // Bytes from the receiver, as they came.
    void received(const QByteArray& bytes);
    // The receiver answered a command of a list: the launcher's announcement.
    void answered(const QString& announcement);
    void portFailed(const QString& text);
    // A stored or typed command that cannot be read was skipped: why.
    void commandRefused(const QString& text);
    // A list went out whole and the port stays open.
    void listSent(CommandList list);
    void stageChanged(ReceiverCheck::Stage stage);
    // The port is closed and nothing is left running.
    void ended();

private:
    // Runs the exchange on the check's thread and tells the check what happens.
    class Worker;

    // Runs on the worker's thread, in order with what was asked before.
    template<typename Call> void ask(Call call);

    CheckPlan m_plan;
    Stage m_stage = Stage::NotStarted;
    bool m_switchedOff = false;
    // Bytes passed on and not yet taken by the window: while there are many, the port's own queue
    // holds the rest, so a receiver that floods the line cannot fill the memory.
    std::atomic<qint64> m_unread {0};
    QThread m_thread;
    std::unique_ptr<Worker> m_worker;
};

} // namespace Configurator
