#include "desktopintegration/ShellOpen.h"

#include <QWidget>

#include "platform/WindowsSystem.h"

std::unique_ptr<StartedProcess> SystemShellOpen::open(QWidget* owner, const QString& file, const QString& parameters)
{
    // The owner's native handle parents anything the shell shows, such as its message that no program
    // is associated with a file; winId() creates that handle for a window that was never shown.
    const std::uintptr_t ownerHandle = owner ? static_cast<std::uintptr_t>(owner->winId()) : 0;
    windowsShellOpen(ownerHandle, file.toStdWString(), parameters.toStdWString());
    // ShellExecute does not say which process it started; the name rule alone watches.
    return nullptr;
}
