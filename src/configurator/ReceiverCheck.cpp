#include "configurator/ReceiverCheck.h"

namespace Configurator {

namespace {

constexpr int ListenPeriodMs = 50;
// What one look at the line takes in at most, so a flooding receiver cannot hold the window: the
// rest waits in the port's queue, which drops what overflows it.
constexpr int ListenBytesPerLook = 8 * 1024;
constexpr int ListenReadBytes = 1024;
// A line longer than this is passed on in pieces.
constexpr qsizetype LongestLine = 512;

} // namespace

class ReceiverCheck::Relay final : public ExchangeObserver
{
public:
    explicit Relay(ReceiverCheck& check)
        : m_check(check)
    {
    }

    void opened() override { emit m_check.opened(); }
    void openFailed(const QString& text) override { emit m_check.openFailed(text); }
    void commandSent(const QByteArray& command) override { emit m_check.commandSent(command); }
    void replyRead(const QByteArray& reply) override { m_check.takeIn(reply); }
    void answered(const QString& announcement) override { emit m_check.answered(announcement); }
    void commandRefused(const QString& text) override { emit m_check.commandRefused(text); }
    void portFailed(const QString& text) override
    {
        // The window stays with what was seen; closing it then only ends.
        emit m_check.portFailed(text);
        m_check.stop();
        m_check.setStage(Stage::Ended);
    }

private:
    ReceiverCheck& m_check;
};

ReceiverCheck::ReceiverCheck(ReceiverPort& port, const CheckPlan& plan, QObject* parent)
    : QObject(parent)
    , m_relay(std::make_unique<Relay>(*this))
    , m_plan(plan)
    , m_exchange(port, *m_relay)
{
    m_step.setSingleShot(true);
    connect(&m_step, &QTimer::timeout, this, &ReceiverCheck::runSteps);
    m_listen.setInterval(ListenPeriodMs);
    connect(&m_listen, &QTimer::timeout, this, &ReceiverCheck::listen);
}

ReceiverCheck::~ReceiverCheck()
{
    m_exchange.close();
}

void ReceiverCheck::start()
{
    // A window closed before its start came round stays closed.
    if (m_stage != Stage::NotStarted) {
        return;
    }
    setStage(Stage::Opening);
    m_exchange.open(m_plan.line);
    runSteps();
}

void ReceiverCheck::runSteps()
{
    if (const auto pause = m_exchange.step()) {
        m_step.start(*pause);
        return;
    }
    stepsDone();
}

void ReceiverCheck::stepsDone()
{
    switch (m_stage) {
    case Stage::Opening:
        if (m_exchange.isOpen()) {
            sendList(Stage::SendingBefore, m_plan.before);
        } else {
            end();
        }
        return;
    case Stage::SendingBefore:
        setStage(Stage::Listening);
        m_listen.start();
        return;
    case Stage::SendingAfter:
        end();
        return;
    case Stage::NotStarted:
    case Stage::Listening:
    case Stage::Ended:
        return;
    }
}

void ReceiverCheck::sendList(Stage stage, const QByteArrayList& commands)
{
    m_listen.stop();
    setStage(stage);
    m_exchange.sendList(stage == Stage::SendingAfter, commands);
    runSteps();
}

void ReceiverCheck::listen()
{
    QByteArray bytes;
    while (bytes.size() < ListenBytesPerLook) {
        const QByteArray chunk = m_exchange.readWaiting(ListenReadBytes);
        if (chunk.isEmpty()) {
            break;
        }
        bytes += chunk;
    }
    takeIn(bytes);
}

void ReceiverCheck::sendByHand(const QByteArray& command)
{
    if (m_stage != Stage::Listening) {
        return;
    }
    m_exchange.sendByHand(command);
    m_exchange.step();
}

void ReceiverCheck::takeIn(const QByteArray& bytes)
{
    QByteArrayList lines;
    m_partial += bytes;
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = m_partial.indexOf('\n', start);
        if (end < 0) {
            break;
        }
        QByteArray line = m_partial.mid(start, end - start);
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        lines.append(line);
        start = end + 1;
    }
    m_partial.remove(0, start);
    while (m_partial.size() > LongestLine) {
        lines.append(m_partial.left(LongestLine));
        m_partial.remove(0, LongestLine);
    }
    if (!lines.isEmpty()) {
        emit linesReceived(lines);
    }
}

void ReceiverCheck::finish()
{
    switch (m_stage) {
    case Stage::Ended:
        emit ended();
        return;
    case Stage::SendingAfter:
    case Stage::NotStarted:
        end();
        return;
    case Stage::Opening:
    case Stage::SendingBefore:
    case Stage::Listening:
        break;
    }
    stop();
    if (!m_exchange.isOpen() || m_plan.after.isEmpty()) {
        end();
        return;
    }
    sendList(Stage::SendingAfter, m_plan.after);
}

void ReceiverCheck::end()
{
    stop();
    m_exchange.close();
    if (!m_partial.isEmpty()) {
        takeIn("\n");
    }
    setStage(Stage::Ended);
    emit ended();
}

void ReceiverCheck::stop()
{
    m_step.stop();
    m_listen.stop();
    m_exchange.abandon();
}

void ReceiverCheck::setStage(Stage stage)
{
    if (m_stage != stage) {
        m_stage = stage;
        emit stageChanged(stage);
    }
}

} // namespace Configurator
