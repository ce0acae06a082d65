#include "configurator/ReceiverCheck.h"

#include <QMetaObject>
#include <QTimer>

#include "receiver/ReceiverPort.h"

namespace Configurator {

namespace {

constexpr int ListenPeriodMs = 50;
// What one look at the line takes in at most.
constexpr int ListenBytesPerLook = 8 * 1024;
constexpr int ListenReadBytes = 1024;
// While the window has this much still to take, the line is not read: the port's queue drops what
// overflows it, as it would with no reader.
constexpr qint64 MostUnread = 64 * 1024;

} // namespace

class ReceiverCheck::Worker final : public QObject, private ExchangeObserver
{
public:
    Worker(ReceiverPort& port, ReceiverCheck& check)
        : m_port(port)
        , m_check(check)
        , m_home(check.thread())
        , m_exchange(port, *this)
        , m_step(new QTimer(this))
        , m_listen(new QTimer(this))
    {
        m_step->setSingleShot(true);
        connect(m_step, &QTimer::timeout, this, &Worker::runSteps);
        m_listen->setInterval(ListenPeriodMs);
        connect(m_listen, &QTimer::timeout, this, &Worker::listen);
    }

    void start(const ExchangeLine& line, const QByteArrayList& before)
    {
        // A window closed before its start came round stays closed.
        if (m_stage != Stage::NotStarted) {
            return;
        }
        if (line.portName.isEmpty()) {
            // Nothing is opened: the check says so in place of a failure without a name.
            openFailed(QStringLiteral("Nie wybrano portu."));
            end();
            return;
        }
        m_before = before;
        setStage(Stage::Opening);
        m_exchange.open(line);
        runSteps();
    }

    void sendList(Stage stage, CommandList list, const QByteArrayList& commands)
    {
        if (m_stage == Stage::Listening) {
            send(stage, list, commands);
        }
    }

    void sendByHand(const QByteArray& command)
    {
        if (m_stage == Stage::Listening) {
            m_exchange.sendByHand(command);
            m_exchange.step();
        }
    }

    void sendQuery(const QByteArray& shown, const QByteArray& bytes)
    {
        if (m_stage == Stage::Listening) {
            m_exchange.sendQuery(shown, bytes);
            m_exchange.step();
        }
    }

    void finish(const QByteArrayList& after)
    {
        switch (m_stage) {
        case Stage::Ended:
            tell([](ReceiverCheck& check) { emit check.ended(); });
            return;
        case Stage::SendingAfter:
        case Stage::NotStarted:
            end();
            return;
        case Stage::SwitchingOff:
            // The after-list is under way already: the port closes once it is out.
            setStage(Stage::SendingAfter);
            return;
        case Stage::Opening:
        case Stage::SendingBefore:
        case Stage::Listening:
            break;
        }
        stop();
        if (!m_exchange.isOpen() || after.isEmpty()) {
            end();
            return;
        }
        send(Stage::SendingAfter, CommandList::After, after);
    }

    // Closes the port and gives it back, telling nothing: the check is going.
    void close()
    {
        if (m_stage != Stage::Ended) {
            stop();
            m_exchange.close();
            giveBackPort();
            m_stage = Stage::Ended;
        }
    }

private:
    void opened() override
    {
        tell([](ReceiverCheck& check) { emit check.opened(); });
    }
    void openFailed(const QString& text) override
    {
        tell([text](ReceiverCheck& check) { emit check.openFailed(text); });
    }
    void commandSent(const QByteArray& stored, const QByteArray& written) override
    {
        tell([stored, written](ReceiverCheck& check) { emit check.commandSent(stored, written); });
    }
    void replyRead(const QByteArray& reply) override { pass(reply); }
    void answered(const QString& announcement) override
    {
        tell([announcement](ReceiverCheck& check) { emit check.answered(announcement); });
    }
    void commandRefused(const RefusedCommand& refused) override
    {
        tell([text = refused.text](ReceiverCheck& check) { emit check.commandRefused(text); });
    }
    void portFailed(const QString& text) override
    {
        // The window stays with what was seen; closing it then only ends.
        tell([text](ReceiverCheck& check) { emit check.portFailed(text); });
        stop();
        giveBackPort();
        setStage(Stage::Ended);
    }

    // Runs on the check's thread, in order with all that was told before.
    template<typename Call> void tell(Call call)
    {
        ReceiverCheck* check = &m_check;
        QMetaObject::invokeMethod(
            check, [check, call] { call(*check); }, Qt::QueuedConnection);
    }

    void setStage(Stage stage)
    {
        if (m_stage != stage) {
            m_stage = stage;
            tell([stage](ReceiverCheck& check) {
                check.m_stage = stage;
                emit check.stageChanged(stage);
            });
        }
    }

    void send(Stage stage, CommandList list, const QByteArrayList& commands)
    {
        m_listen->stop();
        setStage(stage);
        m_sending = list;
        m_exchange.sendList(list, commands);
        runSteps();
    }

    // Runs the exchange's next steps, and the step after a pause on a timer.
    void runSteps()
    {
        if (const auto pause = m_exchange.step()) {
            m_step->start(*pause);
            return;
        }
        stepsDone();
    }

    // All that was queued is done: on to the next stage.
    void stepsDone()
    {
        switch (m_stage) {
        case Stage::Opening:
            if (m_exchange.isOpen()) {
                send(Stage::SendingBefore, CommandList::Before, m_before);
            } else {
                end();
            }
            return;
        case Stage::SendingBefore:
        case Stage::SwitchingOff: {
            tell([list = m_sending](ReceiverCheck& check) {
                check.m_switchedOff = switchesOff(list);
                emit check.listSent(list);
            });
            setStage(Stage::Listening);
            m_listen->start();
            return;
        }
        case Stage::SendingAfter:
            end();
            return;
        case Stage::NotStarted:
        case Stage::Listening:
        case Stage::Ended:
            return;
        }
    }

    void listen()
    {
        if (m_check.m_unread.load() >= MostUnread) {
            return;
        }
        QByteArray bytes;
        while (bytes.size() < ListenBytesPerLook && m_stage == Stage::Listening) {
            const QByteArray chunk = m_exchange.readWaiting(ListenReadBytes);
            if (chunk.isEmpty()) {
                break;
            }
            bytes += chunk;
        }
        pass(bytes);
    }

    void pass(const QByteArray& bytes)
    {
        if (bytes.isEmpty()) {
            return;
        }
        m_check.m_unread += bytes.size();
        tell([bytes](ReceiverCheck& check) {
            emit check.received(bytes);
            check.m_unread -= bytes.size();
        });
    }

    void end()
    {
        stop();
        m_exchange.close();
        giveBackPort();
        setStage(Stage::Ended);
        tell([](ReceiverCheck& check) { emit check.ended(); });
    }

    void stop()
    {
        m_step->stop();
        m_listen->stop();
        m_exchange.abandon();
    }

    void giveBackPort()
    {
        if (!m_portGivenBack) {
            m_port.moveToThread(m_home);
            m_portGivenBack = true;
        }
    }

    ReceiverPort& m_port;
    ReceiverCheck& m_check;
    QThread* m_home;
    ReceiverExchange m_exchange;
    QTimer* m_step;
    QTimer* m_listen;
    QByteArrayList m_before;
    // The list going out now, or last gone out.
    CommandList m_sending = CommandList::Before;
    Stage m_stage = Stage::NotStarted;
    bool m_portGivenBack = false;
};

ReceiverCheck::ReceiverCheck(ReceiverPort& port, const CheckPlan& plan, QObject* parent)
    : QObject(parent)
    , m_plan(plan)
    , m_worker(std::make_unique<Worker>(port, *this))
{
    m_thread.setObjectName(QStringLiteral("ReceiverCheck"));
    port.moveToThread(&m_thread);
    m_worker->moveToThread(&m_thread);
    m_thread.start();
}

ReceiverCheck::~ReceiverCheck()
{
    Worker* worker = m_worker.get();
    QMetaObject::invokeMethod(
        worker, [worker] { worker->close(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

template<typename Call> void ReceiverCheck::ask(Call call)
{
    Worker* worker = m_worker.get();
    QMetaObject::invokeMethod(
        worker, [worker, call] { call(*worker); }, Qt::QueuedConnection);
}

void ReceiverCheck::start()
{
    ask([line = m_plan.line, before = m_plan.before](Worker& worker) { worker.start(line, before); });
}

void ReceiverCheck::setLists(const QByteArrayList& before, const QByteArrayList& after)
{
    m_plan.before = before;
    m_plan.after = after;
}

void ReceiverCheck::sendByHand(const QByteArray& command)
{
    ask([command](Worker& worker) { worker.sendByHand(command); });
}

void ReceiverCheck::sendQuery(const IdentityQuery& query)
{
    const QByteArray bytes = query.lineEnding ? query.bytes + m_plan.line.terminator : query.bytes;
    ask([shown = query.shown, bytes](Worker& worker) { worker.sendQuery(shown, bytes); });
}

void ReceiverCheck::sendListNow(CommandList list)
{
    const bool after = switchesOff(list);
    ask([stage = after ? Stage::SwitchingOff : Stage::SendingBefore,
         list,
         commands = after ? m_plan.after : m_plan.before](Worker& worker) { worker.sendList(stage, list, commands); });
}

void ReceiverCheck::finish()
{
    ask([after = m_switchedOff ? QByteArrayList() : m_plan.after](Worker& worker) { worker.finish(after); });
}

} // namespace Configurator
