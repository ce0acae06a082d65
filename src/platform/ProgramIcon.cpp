#include "platform/ProgramIcon.h"

QIcon FileProgramIcon::iconFor(const QString&, int)
{
    return QIcon();
}
