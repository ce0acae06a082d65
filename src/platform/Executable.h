#pragma once

#include <QString>
#include <QtGlobal>

// What the system appends to the file name of a program.
#ifdef Q_OS_WIN
inline constexpr char ExecutableSuffix[] = ".exe";
#else
inline constexpr char ExecutableSuffix[] = "";
#endif

// The folder of the running program, with '/' separators and a trailing '/'; usable before the
// application object exists. Empty if the system does not tell.
QString executableFolder();
