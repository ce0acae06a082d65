#include "platform/TerminationSignals.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

#include <QMetaObject>
#include <QSocketNotifier>

namespace {

constexpr int Requests[] = {SIGTERM, SIGINT, SIGHUP};

// The handler may only write to a pipe: its write end is all it knows.
volatile std::sig_atomic_t handlerPipe = -1;

extern "C" void noteRequest(int number)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    // A full pipe holds requests enough already.
    [[maybe_unused]] const ssize_t written = ::write(handlerPipe, &byte, 1);
    errno = saved;
}

void handleWith(void (*handler)(int))
{
    struct sigaction action
    {
    };
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : Requests) {
        ::sigaction(number, &action, nullptr);
    }
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    m_readEnd = ends[0];
    m_writeEnd = ends[1];
    handlerPipe = m_writeEnd;
    m_notifier = new QSocketNotifier(m_readEnd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::takeRequests);
    handleWith(noteRequest);
}

TerminationSignals::~TerminationSignals()
{
    if (m_readEnd < 0) {
        return;
    }
    handleWith(SIG_DFL);
    handlerPipe = -1;
    ::close(m_readEnd);
    ::close(m_writeEnd);
}

void TerminationSignals::takeRequests()
{
    unsigned char numbers[64];
    ssize_t count = 0;
    while ((count = ::read(m_readEnd, numbers, sizeof numbers)) > 0) {
        for (ssize_t i = 0; i < count; ++i) {
            if (m_requested && numbers[i] == m_first) {
                // Asked again while the program still ends its own way: it ends now, as a shell
                // reports a program ended by that signal.
                ::_exit(128 + numbers[i]);
            }
            // Another signal is the same request: systemd stops a unit with SendSIGHUP= (a login
            // session's scope) by SIGTERM and, immediately after it, SIGHUP (systemd.kill(5)).
            if (!m_requested) {
                m_first = numbers[i];
            }
            m_requested = true;
        }
        if (m_requested) {
            // Told from a posted event rather than from here, so that this notifier is free to take
            // the next request while the program ends.
            QMetaObject::invokeMethod(this, &TerminationSignals::terminationRequested, Qt::QueuedConnection);
        }
    }
}
