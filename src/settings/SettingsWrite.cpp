#include "settings/SettingsWrite.h"

#include <type_traits>

#include "settings/SettingsFile.h"

namespace SettingsKeys {

template<typename T> void write(SettingsFile& file, const Setting<T>& setting, const typename Setting<T>::Value& value)
{
    if constexpr (std::is_same_v<T, bool>) {
        file.writeBool(setting.section, setting.key, value);
    } else if constexpr (std::is_same_v<T, int>) {
        file.writeInteger(setting.section, setting.key, value);
    } else {
        file.writeString(setting.section, setting.key, value);
    }
}

template<typename T> void writeText(SettingsFile& file, const Setting<T>& setting, const QByteArray& text)
{
    file.writeString(setting.section, setting.key, text);
}

// The key table holds these types only.
template void write(SettingsFile&, const Setting<bool>&, const bool&);
template void write(SettingsFile&, const Setting<int>&, const int&);
template void write(SettingsFile&, const Setting<QByteArray>&, const QByteArray&);
template void writeText(SettingsFile&, const Setting<int>&, const QByteArray&);
template void writeText(SettingsFile&, const Setting<QByteArray>&, const QByteArray&);

} // namespace SettingsKeys
