#include "desktopintegration/ShellOpen.h"

#include <QFileInfo>
#include <QStandardPaths>

QString shellOpenTarget(const QString& file)
{
    // A bare program name that names no file here is looked for on the search path, as the shell's
    // "open" does.
    if (!QFileInfo::exists(file) && !file.contains(u'/') && !file.contains(u'\\')) {
        const QString found = QStandardPaths::findExecutable(file);
        if (!found.isEmpty()) {
            return found;
        }
    }
    return file;
}
