#include "desktopintegration/WindowFrame.h"

// Windows knows a window's frame from its style as soon as the native window exists.
struct SystemWindowFrame::Native
{
};

SystemWindowFrame::SystemWindowFrame() = default;

SystemWindowFrame::~SystemWindowFrame() = default;

void SystemWindowFrame::follow(QWidget& window)
{
    m_window = &window;
}

QMargins SystemWindowFrame::margins() const
{
    return m_window ? toolkitFrameMargins(*m_window) : QMargins();
}
