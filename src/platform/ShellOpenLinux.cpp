#include "platform/ShellOpen.h"

#include <QStringList>

void SystemShellOpen::open(QWidget*, const QString&, const QString&) {}

QStringList splitShellWords(const QString& parameters)
{
    return parameters.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}
