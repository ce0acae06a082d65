#include "platform/ProcessTable.h"

#include "platform/WindowsSystem.h"

bool SystemProcessTable::isRunning(const QString& name)
{
    return windowsProcessRunning(name.toStdWString());
}
