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

// Windows executables, DLLs and .ico files through our own parser (PeIconReader) and Qt's ICO
// decoder, the same on every system. The icon holds one size-by-size pixmap: the image of the icon
// that fits best, scaled when no image has exactly that size.
class FileProgramIcon final : public ProgramIcon
{
public:
    QIcon iconFor(const QString& path, int size) override;
};

// The icon for a file that carries none of its own. Linux: a native executable or a script takes
// the icon of its base name ("navit" for /usr/bin/navit) where desktops install programs' icons:
// the current icon theme's and hicolor's apps folders, then the pixmaps folders.
// Windows: none, as the system's own extraction gives none.
QIcon desktopIconForProgram(const QString& path, int size);
