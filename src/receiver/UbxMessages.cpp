#include "receiver/UbxMessages.h"

#include <algorithm>
#include <iterator>

namespace {

struct NamedMessage
{
    const char* name;
    UbxMessageId message;
};

// Each class and id as the u-blox ZED-F9P Interface Description (UBX-18010854 R04) gives it, by
// section.
constexpr NamedMessage Messages[] = {
    {"ACK-NAK", {0x05, 0x00}}, // 5.8.2 UBX-ACK-NAK
    {"ACK-ACK", {0x05, 0x01}}, // 5.8.1 UBX-ACK-ACK
    {"CFG-RST", {0x06, 0x04}}, // 5.9.21 UBX-CFG-RST
    {"RXM-PMREQ", {0x02, 0x41}}, // 5.15.2 UBX-RXM-PMREQ
};

constexpr QByteArrayView Prefix = "UBX-";

} // namespace

std::optional<UbxMessageId> ubxMessageId(QByteArrayView name)
{
    if (name.size() > Prefix.size() && qstrnicmp(name.data(), Prefix.size(), Prefix.data(), Prefix.size()) == 0) {
        name = name.sliced(Prefix.size());
    }
    for (const NamedMessage& known : Messages) {
        const QByteArrayView knownName(known.name);
        if (qstrnicmp(name.data(), name.size(), knownName.data(), knownName.size()) == 0) {
            return known.message;
        }
    }
    return std::nullopt;
}

QByteArray ubxMessageName(UbxMessageId message)
{
    const auto* found = std::find_if(
        std::begin(Messages), std::end(Messages), [&](const NamedMessage& known) { return known.message == message; });
    return found == std::end(Messages) ? QByteArray() : QByteArray(found->name);
}
