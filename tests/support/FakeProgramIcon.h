#pragma once

#include <QMap>
#include <QPixmap>

#include "widgets/ProgramIcon.h"

// Paths listed in `colours` have a plain square icon of that colour; every other path has none.
class FakeProgramIcon final : public ProgramIcon
{
public:
    QIcon iconFor(const QString& path, int size) override
    {
        if (!colours.contains(path)) {
            return QIcon();
        }
        QPixmap pixmap(size, size);
        pixmap.fill(colours.value(path));
        return QIcon(pixmap);
    }

    QMap<QString, QColor> colours;
};
