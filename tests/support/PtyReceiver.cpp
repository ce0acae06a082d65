#include "support/PtyReceiver.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

void closeOnExec(int fd)
{
    ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
}

QString systemError(const char* what)
{
    return QString::fromLatin1(what) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

QByteArray PtyReceiver::nmea(int length)
{
    static const QByteArray sentences
        = QByteArrayLiteral("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n"
                            "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n"
                            "$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39\r\n");
    QByteArray text;
    while (text.size() < length) {
        text += sentences;
    }
    return text.left(length);
}

PtyReceiver::PtyReceiver()
{
    m_clock.start();
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0) {
        m_error = systemError("posix_openpt");
        return;
    }
    closeOnExec(m_master);
    char name[128] = {};
    if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0 || ::ptsname_r(m_master, name, sizeof name) != 0) {
        m_error = systemError("pseudo-terminal set-up");
        closeMaster();
        return;
    }
    m_slavePath = QString::fromLocal8Bit(name);
    // Held open so that the master never sees the slave side vanish between two openers, and to
    // see what waits in the slave's input queue.
    m_slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios settings {};
    if (m_slave < 0 || ::tcgetattr(m_slave, &settings) != 0) {
        m_error = systemError("slave side");
        closeMaster();
        return;
    }
    ::cfmakeraw(&settings);
    ::tcsetattr(m_slave, TCSANOW, &settings);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    m_closed = false;
}

PtyReceiver::~PtyReceiver()
{
    stop();
    closeMaster();
}

void PtyReceiver::releaseSlave()
{
    if (m_slave >= 0) {
        ::close(m_slave);
        m_slave = -1;
    }
}

void PtyReceiver::start()
{
    if (m_thread.joinable()) {
        return;
    }
    m_stopping = false;
    m_threaded = true;
    m_thread = std::thread([this] {
        while (!m_stopping) {
            if (m_closed) {
                ::usleep(10 * 1000);
                continue;
            }
            step(20);
        }
    });
}

void PtyReceiver::stop()
{
    m_stopping = true;
    if (m_thread.joinable()) {
        m_thread.join();
    }
    m_threaded = false;
}

bool PtyReceiver::answerNext(int timeoutMs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    int completed = 0;
    while (completed == 0 && !m_closed && elapsed.elapsed() < timeoutMs) {
        completed = step(20);
    }
    return completed > 0;
}

bool PtyReceiver::waitForCommands(int count, int timeoutMs) const
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (commands().size() < count) {
        if (elapsed.elapsed() >= timeoutMs) {
            return false;
        }
        ::usleep(5 * 1000);
    }
    return true;
}

QByteArray PtyReceiver::received() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

QList<QByteArray> PtyReceiver::commands() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_commands;
}

int PtyReceiver::step(int timeoutMs)
{
    if (m_closed) {
        return 0;
    }
    qint64 waitMs = timeoutMs;
    if (!m_pending.isEmpty()) {
        waitMs = qBound(qint64(0), m_pending.first().dueMs - m_clock.elapsed(), waitMs);
    }
    pollfd master {m_master, POLLIN, 0};
    bool pauseSeen = true;
    if (::poll(&master, 1, int(waitMs)) > 0 && (master.revents & POLLIN)) {
        char buffer[4096];
        const ssize_t count = ::read(m_master, buffer, sizeof buffer);
        if (count > 0) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_received.append(buffer, count);
            m_partial.append(buffer, count);
            m_lastByteMs = m_clock.elapsed();
            pauseSeen = false;
        }
    }
    if (pauseSeen && (master.revents & POLLHUP)) {
        // Nobody has the slave side open (it was let go): wait for an opener rather than spin.
        ::usleep(10 * 1000);
    }
    if (m_terminator.isEmpty() && !m_partial.isEmpty() && pauseSeen) {
        // Without a terminator a command is what came before a pause.
        pauseSeen = m_clock.elapsed() - m_lastByteMs >= m_pauseMs;
    }

    QList<QByteArray> completed;
    takeCommands(completed, pauseSeen);
    for (const QByteArray& command : std::as_const(completed)) {
        int number = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_commands.append(command);
            number = int(m_commands.size());
        }
        if (m_onCommand) {
            m_onCommand(command);
        }
        if (number == m_closeAfter) {
            closeMaster();
            return int(completed.size());
        }
        const Answer answer = m_answerer ? m_answerer(command)
            : m_script.isEmpty()         ? m_defaultAnswer
                                         : m_script.takeFirst();
        if (!answer.bytes.isEmpty()) {
            m_pending.append({answer.bytes, m_clock.elapsed() + answer.delayMs});
        }
    }
    while (!m_pending.isEmpty() && m_pending.first().dueMs <= m_clock.elapsed() && !m_closed) {
        send(m_pending.takeFirst().bytes);
    }
    if (!m_atStart.isEmpty() && !m_closed) {
        send(std::exchange(m_atStart, {}));
    }
    if (m_unaskedPeriodMs > 0 && m_clock.elapsed() >= m_unaskedDueMs && !m_closed && m_sending) {
        send(m_unasked.at(m_unaskedNext));
        m_unaskedNext = (m_unaskedNext + 1) % m_unasked.size();
        m_unaskedDueMs = m_clock.elapsed() + m_unaskedPeriodMs;
    }
    return int(completed.size());
}

void PtyReceiver::takeCommands(QList<QByteArray>& completed, bool pauseSeen)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_terminator.isEmpty()) {
        if (pauseSeen && !m_partial.isEmpty()) {
            completed.append(m_partial);
            m_partial.clear();
        }
        return;
    }
    qsizetype end = m_partial.indexOf(m_terminator);
    while (end >= 0) {
        completed.append(m_partial.left(end));
        m_partial.remove(0, end + m_terminator.size());
        end = m_partial.indexOf(m_terminator);
    }
}

void PtyReceiver::send(const QByteArray& bytes)
{
    const int queuedBefore = slaveQueued();
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t count = ::write(m_master, bytes.constData() + sent, size_t(bytes.size() - sent));
        if (count > 0) {
            sent += count;
        } else if (count < 0 && errno != EAGAIN && errno != EINTR) {
            return;
        } else {
            pollfd master {m_master, POLLOUT, 0};
            ::poll(&master, 1, 100);
        }
    }
    if (m_threaded) {
        return;
    }
    // The bytes reach the slave's input queue a moment after the write; a reader that looks right
    // after this answer must find them there.
    if (m_slave < 0) {
        return;
    }
    QElapsedTimer elapsed;
    elapsed.start();
    while (slaveQueued() < queuedBefore + bytes.size() && elapsed.elapsed() < 500) {
        ::usleep(500);
    }
}

int PtyReceiver::slaveQueued() const
{
    int queued = 0;
    if (m_slave < 0 || ::ioctl(m_slave, FIONREAD, &queued) != 0) {
        return 0;
    }
    return queued;
}

void PtyReceiver::closeMaster()
{
    if (m_master >= 0) {
        ::close(m_master);
        m_master = -1;
    }
    if (m_slave >= 0) {
        ::close(m_slave);
        m_slave = -1;
    }
    m_closed = true;
}
