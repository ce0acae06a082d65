#pragma once

#include <memory>

#include <QString>

#include "platform/StartedProcess.h"

class QWidget;

// Starts a file the way the desktop's shell does with the verb "open". A start that fails is not
// noticed.
class ShellOpen
{
public:
    virtual ~ShellOpen() = default;
    // Returns the process started for an executable file, held; null when the file went to the
    // desktop's handler or the system starts it without telling which process it is.
    virtual std::unique_ptr<StartedProcess> open(QWidget* owner, const QString& file, const QString& parameters) = 0;
};

// Windows: ShellExecuteW. Linux: an executable is started directly with its parameters split as a
// shell splits words (never through a shell); any other file goes to the desktop's handler.
class SystemShellOpen final : public ShellOpen
{
public:
    std::unique_ptr<StartedProcess> open(QWidget* owner, const QString& file, const QString& parameters) override;
};

// The file the shell's "open" would start for file: file itself, or for a bare program name that
// names no file here, the program of that name on the search path.
QString shellOpenTarget(const QString& file);

// Splits a parameter text into arguments as a POSIX shell splits words: blanks separate, single
// quotes keep everything literal, double quotes keep all but \" \\ \$ \` escapes, a backslash
// outside quotes escapes the next character. Nothing is expanded or substituted.
QStringList splitShellWords(const QString& parameters);
