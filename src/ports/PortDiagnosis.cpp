#include "ports/PortDiagnosis.h"

using namespace Qt::StringLiterals;

QString portFailureReason(const PortProbe& probe)
{
    switch (probe.state) {
    case PortProbe::State::Missing:
        return u"Nie ma takiego urządzenia: odbiornik jest odłączony albo port ma inną nazwę."_s;
    case PortProbe::State::NoPermission:
        if (probe.group.isEmpty()) {
            return u"Brak uprawnień do odczytu i zapisu urządzenia."_s;
        }
        return u"Brak uprawnień do urządzenia: użytkownik musi należeć do grupy „%1” "
               u"(po dodaniu do grupy trzeba wylogować się i zalogować ponownie)."_s.arg(probe.group);
    case PortProbe::State::Busy:
        if (probe.modemManager) {
            return u"Port jest zajęty przez usługę ModemManager, która uznała odbiornik za modem."_s;
        }
        if (probe.holder.isEmpty()) {
            return u"Port jest zajęty przez inny program."_s;
        }
        return u"Port jest zajęty przez program „%1”."_s.arg(probe.holder);
    case PortProbe::State::Unknown:
        break;
    }
    return QString();
}
