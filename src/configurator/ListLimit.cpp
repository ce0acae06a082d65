#include "configurator/ListLimit.h"

#include "settings/SettingsLists.h"
#include "widgets/Prompts.h"

using namespace Qt::StringLiterals;

namespace Configurator {

bool acceptsAnotherRow(int rowCount, Prompts& prompts)
{
    if (rowCount < SettingsLists::MaxListEntries) {
        return true;
    }
    prompts.ask({u"Lista może zawierać najwyżej %1 pozycji."_s.arg(SettingsLists::MaxListEntries),
                 u"Trovenix"_s,
                 Prompts::Icon::Warning});
    return false;
}

} // namespace Configurator
