#include "launcher/SizeHold.h"

#include <utility>

#include <QEvent>
#include <QWidget>

namespace Launcher {

SizeHold::SizeHold(QWidget& window)
    : m_window(window)
{
    m_release.setSingleShot(true);
    m_release.setInterval(ReleaseMs);
    connect(&m_release, &QTimer::timeout, this, &SizeHold::release);
}

void SizeHold::enable()
{
    if (!std::exchange(m_enabled, true)) {
        m_window.installEventFilter(this);
    }
}

void SizeHold::follow(const QSize& size)
{
    if (m_held) {
        m_window.setFixedSize(size);
    }
}

bool SizeHold::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &m_window) {
        return false;
    }
    // The show the program asks for comes before the window system maps the window. A window
    // manager maps what was painted first; a window shown again may come back unpainted, from what
    // it last drew. The manager has decided by the time the timer ends.
    if (event->type() == QEvent::Show && !event->spontaneous()) {
        hold();
        m_release.start();
    } else if (event->type() == QEvent::Paint && m_held && !m_painted) {
        m_painted = true;
        m_release.start();
    }
    return false;
}

void SizeHold::hold()
{
    if (m_held) {
        return;
    }
    m_held = true;
    m_painted = false;
    m_minimum = m_window.minimumSize();
    m_maximum = m_window.maximumSize();
    m_window.setFixedSize(m_window.size());
}

void SizeHold::release()
{
    if (!m_held) {
        return;
    }
    m_held = false;
    m_window.setMinimumSize(m_minimum);
    m_window.setMaximumSize(m_maximum);
    // A window system may keep the new hints until the program next draws; an idle window would
    // keep its one size.
    m_window.update();
}

} // namespace Launcher
