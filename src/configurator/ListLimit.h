#pragma once

class Prompts;

namespace Configurator {

// The settings file stores at most SettingsLists::MaxListEntries entries per list. Returns true
// when a list of this many rows can take one more; otherwise tells the user and returns false.
bool acceptsAnotherRow(int rowCount, Prompts& prompts);

} // namespace Configurator
