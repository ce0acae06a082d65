#include "platform/ProcessTable.h"

bool SystemProcessTable::isRunning(const QString&)
{
    return false;
}
