#pragma once

#include <QList>

#include "ports/SerialPortNames.h"

class QComboBox;

namespace Configurator {

// Fills the list with the ports' names. The open list shows beside each name what the system says
// the device is and is as wide as that takes; the box itself and its text stay the bare name.
void showPortDescriptions(QComboBox* list, const QList<SerialPortEntry>& ports);

} // namespace Configurator
