#include "configurator/FileDialogs.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace Configurator {

bool isApplicationFile(const QFileInfo& file)
{
    return file.isFile() && file.suffix().compare(u"exe"_s, Qt::CaseInsensitive) == 0;
}

} // namespace Configurator
