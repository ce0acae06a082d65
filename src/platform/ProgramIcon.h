#pragma once

#include <QIcon>
#include <QString>

// The first icon (index 0) of a program file, as the chooser and the configurator's list show it.
class ProgramIcon
{
public:
    virtual ~ProgramIcon() = default;
    // A null icon when the file has none, is not an executable, library or icon file, is missing
    // or malformed. size is the edge in pixels the caller draws it at (32 or 16).
    virtual QIcon iconFor(const QString& path, int size) = 0;
};

class FileProgramIcon final : public ProgramIcon
{
public:
    QIcon iconFor(const QString& path, int size) override;
};
