#include "receiver/ReceiverExchange.h"

#include "receiver/CommandForm.h"
#include "receiver/ReceiverAnswer.h"
#include "receiver/ReceiverPort.h"

using namespace Qt::StringLiterals;

namespace {

QString answeredText(CommandList list)
{
    return switchesOff(list) ? u"Odbiornik GPS został wyłączony."_s : u"Odbiornik GPS został włączony."_s;
}

QString openFailureText(const QString& portName, const QString& reason)
{
    QString text = u"Nie udało się nawiązać połączenia na porcie "_s + portName;
    if (!reason.isEmpty()) {
        text += u'\n' + reason;
    }
    return text;
}

QString portErrorText(const QString& portName, const QString& error)
{
    return u"Błąd portu "_s + portName + u": "_s + error;
}

} // namespace

QByteArray commandTerminator(bool carriageReturn, bool lineFeed)
{
    QByteArray terminator;
    if (carriageReturn) {
        terminator += '\r';
    }
    if (lineFeed) {
        terminator += '\n';
    }
    return terminator;
}

bool isAnswered(const QByteArray& reply)
{
    return reply.contains("OK");
}

ReceiverExchange::ReceiverExchange(ReceiverPort& port, ExchangeObserver& observer)
    : m_port(port)
    , m_observer(observer)
{
}

void ReceiverExchange::open(const ExchangeLine& line)
{
    m_line = line;
    m_queue.append({Job::Kind::Open, CommandList::Before, {}, {}});
}

void ReceiverExchange::sendList(CommandList list, const QByteArrayList& commands)
{
    m_queue.append({Job::Kind::List, list, commands, {}});
}

void ReceiverExchange::sendByHand(const QByteArray& command)
{
    m_queue.append({Job::Kind::ByHand, CommandList::Before, {command}, {}});
}

void ReceiverExchange::sendQuery(const QByteArray& shown, const QByteArray& bytes)
{
    m_queue.append({Job::Kind::Query, CommandList::Before, {shown}, bytes});
}

bool ReceiverExchange::isDone() const
{
    return m_stage == Stage::Idle && m_queue.isEmpty();
}

bool ReceiverExchange::isOpen() const
{
    return m_port.isOpen();
}

bool ReceiverExchange::lineLost() const
{
    return m_port.lineLost();
}

bool ReceiverExchange::canSwitchOff() const
{
    return m_port.isOpen() || m_lineFailed;
}

void ReceiverExchange::abandon()
{
    m_queue.clear();
    m_stage = Stage::Idle;
}

void ReceiverExchange::close()
{
    abandon();
    m_lineOpened = false;
    m_lineFailed = false;
    m_port.close();
}

std::optional<int> ReceiverExchange::step()
{
    for (;;) {
        switch (m_stage) {
        case Stage::Idle:
            if (m_queue.isEmpty()) {
                return std::nullopt;
            }
            begin(m_queue.takeFirst());
            break;
        case Stage::Opening:
            if (tryOpen(true)) {
                return DeviceRetryMs;
            }
            m_stage = Stage::Opened;
            return PauseAfterOpenMs;
        case Stage::Opened:
            m_stage = Stage::Idle;
            if (m_port.isOpen()) {
                m_lineOpened = true;
                m_observer.opened();
            } else {
                m_observer.openFailed(openFailureText(m_line.portName, m_port.openFailureReason()));
            }
            break;
        case Stage::Reopening:
            if (tryOpen(false)) {
                return DeviceRetryMs;
            }
            if (!m_port.isOpen()) {
                fail(PortError::lineLost().text());
                break;
            }
            m_lineFailed = false;
            m_stage = Stage::Command;
            return PauseAfterOpenMs;
        case Stage::Command:
            if (const auto pause = sendCommand()) {
                return pause;
            }
            break;
        case Stage::Reply:
            if (const auto pause = readReply()) {
                return pause;
            }
            break;
        }
    }
}

void ReceiverExchange::runToEnd(const std::function<void(int)>& wait)
{
    while (const std::optional<int> pause = step()) {
        wait(*pause);
    }
}

void ReceiverExchange::begin(const Job& job)
{
    m_job = job;
    m_index = 0;
    m_waited = 0;
    m_reopened = false;
    m_written = false;
    switch (job.kind) {
    case Job::Kind::Open:
        m_stage = Stage::Opening;
        return;
    case Job::Kind::List: {
        // A line that failed mid-list (the adapter pulled out while switching on) is opened again to
        // switch the receiver off; otherwise a list goes out on an open port only.
        const bool reopen = switchesOff(job.list) && m_lineFailed && !m_port.isOpen();
        if ((!m_port.isOpen() && !reopen) || job.commands.isEmpty()) {
            return;
        }
        m_stage = Stage::Command;
        // A line lost while the program ran would take no command: it is opened again first.
        if (reopen || (switchesOff(job.list) && m_port.lineLost())) {
            beginReopen();
        }
        return;
    }
    case Job::Kind::ByHand:
        sendTyped(job.commands.constFirst());
        return;
    case Job::Kind::Query:
        sendQueryNow(job.commands.constFirst(), job.bytes);
        return;
    }
}

void ReceiverExchange::sendTyped(const QByteArray& command)
{
    const ReceiverCommand form = parseTypedCommand(command);
    if (form.kind == ReceiverCommand::Kind::Invalid) {
        m_observer.commandRefused({0, form.problem, u"Polecenie jest pomijane: %1."_s.arg(form.problem)});
        return;
    }
    // A pause typed by hand has nothing to wait for: nothing goes out.
    writeNow(command, *wireBytes(command, form, 1));
}

void ReceiverExchange::sendQueryNow(const QByteArray& shown, const QByteArray& bytes)
{
    if (m_port.isOpen()) {
        writeNow(shown, bytes);
    }
}

void ReceiverExchange::writeNow(const QByteArray& shown, const QByteArray& bytes)
{
    try {
        if (!bytes.isEmpty()) {
            m_port.write(bytes);
        }
        m_observer.commandSent(shown, bytes);
    } catch (const PortError& error) {
        fail(error.text());
    }
}

bool ReceiverExchange::tryOpen(bool whileMissingOnly)
{
    if (m_port.open(m_line.portName, m_line.baudRate) || m_waited >= DeviceWaitMs
        || (whileMissingOnly && !m_port.deviceMissing())) {
        return false;
    }
    m_waited += DeviceRetryMs;
    return true;
}

void ReceiverExchange::beginReopen()
{
    m_reopened = true;
    m_waited = 0;
    // The same name finds the device again wherever it came back (a link under /dev/serial/by-id).
    m_port.close();
    m_stage = Stage::Reopening;
}

std::optional<int> ReceiverExchange::sendCommand()
{
    if (m_index >= m_job.commands.size()) {
        m_stage = Stage::Idle;
        return std::nullopt;
    }
    const QByteArray& command = m_job.commands.at(m_index);
    const ReceiverCommand form = parseCommand(command);
    if (form.kind == ReceiverCommand::Kind::Wait) {
        // Nothing is written and nothing read: the pause alone.
        ++m_index;
        return form.waitMs;
    }
    const std::optional<QByteArray> bytes = wireBytes(command, form, int(m_index) + 1);
    if (!bytes) {
        ++m_index;
        return std::nullopt;
    }
    try {
        m_port.write(*bytes);
    } catch (const PortError& error) {
        // A line that failed without telling is found out by its first write.
        if (switchesOff(m_job.list) && !m_written && !m_reopened) {
            beginReopen();
        } else {
            fail(error.text());
        }
        return std::nullopt;
    }
    m_written = true;
    m_lastWritten = *bytes;
    m_observer.commandSent(command, *bytes);
    m_stage = Stage::Reply;
    return PauseAfterCommandMs;
}

std::optional<int> ReceiverExchange::readReply()
{
    QByteArray reply;
    try {
        reply = m_port.read(ReplyBytes);
    } catch (const PortError& error) {
        fail(error.text());
        return std::nullopt;
    }
    m_observer.replyRead(reply);
    ++m_index;
    m_stage = Stage::Command;
    if (!isAnswered(reply) && !acknowledges(reply, m_lastWritten)) {
        return std::nullopt;
    }
    m_observer.answered(answeredText(m_job.list));
    if (switchesOff(m_job.list)) {
        return PauseAfterSwitchedOffMs;
    }
    return std::nullopt;
}

std::optional<QByteArray>
ReceiverExchange::wireBytes(const QByteArray& command, const ReceiverCommand& form, int number)
{
    switch (form.kind) {
    case ReceiverCommand::Kind::Text:
        // The stored bytes go out unchanged, as the receiver was configured to expect them.
        return command + m_line.terminator;
    case ReceiverCommand::Kind::Bytes:
        return form.bytes;
    case ReceiverCommand::Kind::Wait:
        return QByteArray();
    case ReceiverCommand::Kind::Invalid:
        break;
    }
    // Nothing of it goes out; the stored text stays as written.
    m_observer.commandRefused({number, form.problem, commandProblemText(m_job.list, number, form.problem)});
    return std::nullopt;
}

QByteArray ReceiverExchange::readWaiting(int maxBytes)
{
    try {
        return m_port.read(maxBytes);
    } catch (const PortError& error) {
        fail(error.text());
        return QByteArray();
    }
}

void ReceiverExchange::fail(const QString& error)
{
    // The line is gone: what was still to go out is dropped and the port closed, so the program
    // goes on without it. A line that had been opened may have left the receiver on.
    const bool hadLine = m_lineOpened;
    close();
    m_lineFailed = hadLine;
    m_observer.portFailed(portErrorText(m_line.portName, error));
}
