#pragma once

#include <QByteArray>

#include "settings/SettingsKeys.h"

class SettingsFile;

// Writes of the key table's keys, the same for both programs; a key of a section named at run time
// is written as setting.in(section).
namespace SettingsKeys {

// The value as the file stores its type: "1" or "0", a decimal, or the bytes as they are.
template<typename T> void write(SettingsFile& file, const Setting<T>& setting, const typename Setting<T>::Value& value);

// The text as it is, also for a number kept as text.
template<typename T> void writeText(SettingsFile& file, const Setting<T>& setting, const QByteArray& text);

} // namespace SettingsKeys
