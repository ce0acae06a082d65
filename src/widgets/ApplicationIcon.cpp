#include "widgets/ApplicationIcon.h"

#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QString>

namespace {

QIcon buildApplicationIcon()
{
    QIcon icon;
    for (const int size : {16, 32, 48}) {
        // Named as PNG, so the reader neither guesses nor loads the other formats' plugins first.
        QImageReader reader(QStringLiteral(":/icons/trovenix-%1.png").arg(size), "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (!image.isNull()) {
            icon.addPixmap(QPixmap::fromImage(image));
        }
    }
    return icon;
}

} // namespace

QIcon applicationIcon()
{
    static const QIcon icon = buildApplicationIcon();
    return icon;
}
