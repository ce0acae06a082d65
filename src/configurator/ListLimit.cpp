#include "configurator/ListLimit.h"

#include "settings/SettingsKeys.h"
#include "widgets/Prompts.h"

using namespace Qt::StringLiterals;

namespace Configurator {

bool acceptsAnotherRow(int rowCount, Prompts& prompts)
{
    if (rowCount < SettingsKeys::MaxListEntries) {
        return true;
    }
    prompts.ask({u"Lista może zawierać najwyżej %1 pozycji."_s.arg(SettingsKeys::MaxListEntries),
                 u"Trovenix"_s,
                 Prompts::Icon::Warning});
    return false;
}

} // namespace Configurator
