#include "platform/Executable.h"

#include <QFileInfo>

QString executableFolder()
{
    const QFileInfo program(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
    return program.fileName().isEmpty() ? QString() : program.absolutePath() + u'/';
}
