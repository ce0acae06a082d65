#include "configurator/FileDialogs.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace Configurator {

// Executables, and Windows programs that are run through Wine.
bool isApplicationFile(const QFileInfo& file)
{
    return file.isFile() && (file.isExecutable() || file.suffix().compare(u"exe"_s, Qt::CaseInsensitive) == 0);
}

} // namespace Configurator
