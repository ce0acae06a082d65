#pragma once

#include <QtGlobal>

// What the system appends to the file name of a program.
#ifdef Q_OS_WIN
inline constexpr char ExecutableSuffix[] = ".exe";
#else
inline constexpr char ExecutableSuffix[] = "";
#endif
