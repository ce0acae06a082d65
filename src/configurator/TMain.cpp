#include "configurator/TMain.h"

namespace Configurator {

TMain::TMain(QWidget* parent)
    : QWidget(parent)
{
}

} // namespace Configurator
