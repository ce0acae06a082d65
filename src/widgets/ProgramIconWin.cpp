#include "widgets/ProgramIcon.h"

QIcon desktopIconForProgram(const QString&, int)
{
    return QIcon();
}
