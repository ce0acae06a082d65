#pragma once

#include <QString>

class QWidget;

// Starts a file the way the desktop's shell does with the verb "open". Nothing is reported back:
// a start that fails is not noticed.
class ShellOpen
{
public:
    virtual ~ShellOpen() = default;
    virtual void open(QWidget* owner, const QString& file, const QString& parameters) = 0;
};

// Windows: ShellExecuteW. Linux: an executable is started directly with its parameters split as a
// shell splits words (never through a shell); any other file goes to the desktop's handler.
class SystemShellOpen final : public ShellOpen
{
public:
    void open(QWidget* owner, const QString& file, const QString& parameters) override;
};

// Splits a parameter text into arguments as a POSIX shell splits words: blanks separate, single
// quotes keep everything literal, double quotes keep all but \" \\ \$ \` escapes, a backslash
// outside quotes escapes the next character. Nothing is expanded or substituted.
QStringList splitShellWords(const QString& parameters);
