#include "widgets/ProgramIcon.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QStandardPaths>

#include <iterator>

using namespace Qt::StringLiterals;

namespace {

// The sizes themes ship programs' icons in.
constexpr int ThemeSizes[] = {16, 22, 24, 32, 48, 64, 96, 128, 256, 512};

// The folders of a theme that may hold a program's icon, best first: the size asked for, scalable,
// then the nearest larger sizes (scaled down), then the nearest smaller ones (scaled up).
QStringList appsFolders(int size)
{
    QStringList folders {u"%1x%1/apps"_s.arg(size), u"scalable/apps"_s};
    for (const int theirs : ThemeSizes) {
        if (theirs > size) {
            folders.append(u"%1x%1/apps"_s.arg(theirs));
        }
    }
    for (auto it = std::rbegin(ThemeSizes); it != std::rend(ThemeSizes); ++it) {
        if (*it < size) {
            folders.append(u"%1x%1/apps"_s.arg(*it));
        }
    }
    return folders;
}

QImage readIconFile(const QString& file, int size)
{
    if (!QFileInfo(file).isFile()) {
        return QImage();
    }
    // The format is the file's suffix: no other format's reader is loaded to guess it.
    QImageReader reader(file, QFileInfo(file).suffix().toLatin1());
    reader.setAutoDetectImageFormat(false);
    if (reader.format() == "svg") {
        reader.setScaledSize(QSize(size, size));
    }
    return reader.read();
}

// The icon called name, looked up where programs install theirs, without reading any theme's
// index: the current theme's and hicolor's apps folders under each icon folder, then the pixmaps
// folders of the data folders. Reading an index costs more than all these look-ups together.
QImage findDesktopIcon(const QString& name, int size)
{
    QStringList themeFolders;
    const QStringList bases = QIcon::themeSearchPaths();
    for (const QString& theme : {QIcon::themeName(), u"hicolor"_s}) {
        for (const QString& base : bases) {
            const QString folder = base + u'/' + theme;
            if (!theme.isEmpty() && !themeFolders.contains(folder) && QFileInfo(folder).isDir()) {
                themeFolders.append(folder);
            }
        }
    }
    for (const QString& folder : appsFolders(size)) {
        for (const QString& theme : themeFolders) {
            for (const QString& suffix : {u".png"_s, u".svg"_s}) {
                const QImage image = readIconFile(theme + u'/' + folder + u'/' + name + suffix, size);
                if (!image.isNull()) {
                    return image;
                }
            }
        }
    }
    for (const QString& suffix : {u".png"_s, u".svg"_s, u".xpm"_s}) {
        const QString file = QStandardPaths::locate(QStandardPaths::GenericDataLocation, u"pixmaps/"_s + name + suffix);
        const QImage image = file.isEmpty() ? QImage() : readIconFile(file, size);
        if (!image.isNull()) {
            return image;
        }
    }
    return QImage();
}

} // namespace

QIcon desktopIconForProgram(const QString& path, int size)
{
    const QFileInfo info(path);
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        return QIcon();
    }
    const QByteArray head = file.read(4);
    const bool program = head.startsWith("\x7f"
                                         "ELF")
        || head.startsWith("#!") || info.isExecutable();
    const QString name = info.baseName();
    if (!program || name.isEmpty()) {
        return QIcon();
    }
    QImage image = findDesktopIcon(name, size);
    if (image.isNull()) {
        return QIcon();
    }
    if (image.size() != QSize(size, size)) {
        image = image.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return QIcon(QPixmap::fromImage(image));
}
