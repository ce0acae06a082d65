#include "configurator/ReceiverCheck.h"

#include <utility>

#include "platform/ReceiverExchange.h"
#include "platform/ReceiverPort.h"

namespace Configurator {

namespace {

using namespace ReceiverExchange;

constexpr int ListenPeriodMs = 50;
// What one look at the line takes in at most, so a flooding receiver cannot hold the window: the
// rest waits in the port's queue, which drops what overflows it.
constexpr int ListenBytesPerLook = 8 * 1024;
constexpr int ListenReadBytes = 1024;
// A line longer than this is passed on in pieces.
constexpr qsizetype LongestLine = 512;

} // namespace

ReceiverCheck::ReceiverCheck(ReceiverPort& port, const CheckPlan& plan, QObject* parent)
    : QObject(parent)
    , m_port(port)
    , m_plan(plan)
{
    m_step.setSingleShot(true);
    connect(&m_step, &QTimer::timeout, this, [this] {
        if (const auto next = std::exchange(m_next, nullptr)) {
            (this->*next)();
        }
    });
    m_listen.setInterval(ListenPeriodMs);
    connect(&m_listen, &QTimer::timeout, this, &ReceiverCheck::listen);
}

ReceiverCheck::~ReceiverCheck()
{
    m_port.close();
}

void ReceiverCheck::start()
{
    // A window closed before its start came round stays closed.
    if (m_stage != Stage::NotStarted) {
        return;
    }
    setStage(Stage::Opening);
    m_port.open(m_plan.portName, m_plan.baudRate);
    after(PauseAfterOpenMs, &ReceiverCheck::afterOpenPause);
}

void ReceiverCheck::afterOpenPause()
{
    if (!m_port.isOpen()) {
        emit openFailed(openFailureText(m_plan.portName, m_port.openFailureReason()));
        end();
        return;
    }
    emit opened();
    sendList(Stage::SendingBefore, m_plan.before);
}

void ReceiverCheck::sendList(Stage stage, const QByteArrayList& commands)
{
    m_listen.stop();
    setStage(stage);
    m_queue = commands;
    sendNext();
}

void ReceiverCheck::sendNext()
{
    if (m_queue.isEmpty()) {
        if (m_stage == Stage::SendingAfter) {
            end();
            return;
        }
        setStage(Stage::Listening);
        m_listen.start();
        return;
    }
    const QByteArray command = m_queue.takeFirst();
    if (!onPort([&] { m_port.write(command + m_plan.terminator); })) {
        return;
    }
    emit commandSent(command);
    after(PauseAfterCommandMs, &ReceiverCheck::readReply);
}

void ReceiverCheck::readReply()
{
    // As the launcher does: one read of what has come by now, tested for the answer.
    QByteArray reply;
    if (!onPort([&] { reply = m_port.read(ReplyBytes); })) {
        return;
    }
    takeIn(reply);
    if (!isAnswered(reply)) {
        sendNext();
        return;
    }
    const bool switchingOff = m_stage == Stage::SendingAfter;
    emit answered(answeredText(switchingOff));
    if (!switchingOff) {
        sendNext();
        return;
    }
    after(PauseAfterSwitchedOffMs, &ReceiverCheck::sendNext);
}

void ReceiverCheck::listen()
{
    QByteArray bytes;
    onPort([&] {
        while (bytes.size() < ListenBytesPerLook) {
            const QByteArray chunk = m_port.read(ListenReadBytes);
            if (chunk.isEmpty()) {
                break;
            }
            bytes += chunk;
        }
    });
    takeIn(bytes);
}

void ReceiverCheck::sendByHand(const QByteArray& command)
{
    if (m_stage != Stage::Listening) {
        return;
    }
    if (onPort([&] { m_port.write(command + m_plan.terminator); })) {
        emit commandSent(command);
    }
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
    if (!m_port.isOpen() || m_plan.after.isEmpty()) {
        end();
        return;
    }
    sendList(Stage::SendingAfter, m_plan.after);
}

void ReceiverCheck::end()
{
    stop();
    m_port.close();
    if (!m_partial.isEmpty()) {
        takeIn("\n");
    }
    setStage(Stage::Ended);
    emit ended();
}

template<typename Call> bool ReceiverCheck::onPort(Call call)
{
    try {
        call();
        return true;
    } catch (const PortError& error) {
        // The window stays with what was seen; closing it then only ends.
        emit portFailed(portErrorText(m_plan.portName, error.text()));
        stop();
        m_port.close();
        setStage(Stage::Ended);
        return false;
    }
}

void ReceiverCheck::after(int milliseconds, void (ReceiverCheck::*next)())
{
    m_next = next;
    m_step.start(milliseconds);
}

void ReceiverCheck::stop()
{
    m_step.stop();
    m_next = nullptr;
    m_listen.stop();
    m_queue.clear();
}

void ReceiverCheck::setStage(Stage stage)
{
    if (m_stage != stage) {
        m_stage = stage;
        emit stageChanged(stage);
    }
}

} // namespace Configurator
