#include "widgets/ProgramIcon.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPixmap>

#include "widgets/PeIconReader.h"

namespace {

// Reads only the pieces the parser asks for, so a large executable is never loaded whole.
class FileSource final : public PeIcon::ByteSource
{
public:
    explicit FileSource(QFile& file)
        : m_file(file)
        , m_size(static_cast<std::uint64_t>(file.size()))
    {
    }
    std::uint64_t size() const override { return m_size; }
    bool read(std::uint64_t offset, void* out, std::size_t length) override
    {
        if (offset > m_size || length > m_size - offset) {
            return false;
        }
        if (!m_file.seek(static_cast<qint64>(offset))) {
            return false;
        }
        const auto wanted = static_cast<qint64>(length);
        return m_file.read(static_cast<char*>(out), wanted) == wanted;
    }

private:
    QFile& m_file;
    std::uint64_t m_size;
};

// The smallest image at least size wide, the deeper one among equals; else the largest image.
bool fitsBetter(const QImage& candidate, const QImage& best, int size)
{
    if (best.isNull()) {
        return true;
    }
    const int c = candidate.width();
    const int b = best.width();
    if ((c >= size) != (b >= size)) {
        return c >= size;
    }
    if (c != b) {
        return c >= size ? c < b : c > b;
    }
    return candidate.depth() > best.depth();
}

QIcon decodeIco(const QByteArray& ico, int size)
{
    QBuffer buffer;
    buffer.setData(ico);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    QImage best;
    const int count = reader.imageCount();
    for (int i = 0; i < count; ++i) {
        if (!reader.jumpToImage(i)) {
            break;
        }
        const QImage image = reader.read();
        if (!image.isNull() && fitsBetter(image, best, size)) {
            best = image;
        }
    }
    if (best.isNull()) {
        return QIcon();
    }
    if (best.size() != QSize(size, size)) {
        best = best.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return QIcon(QPixmap::fromImage(best));
}

} // namespace

QIcon FileProgramIcon::iconFor(const QString& path, int size)
{
    if (path.isEmpty() || size <= 0 || !QFileInfo(path).isFile()) {
        return QIcon();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QIcon();
    }
    FileSource source(file);
    const PeIcon::FirstIcon found = PeIcon::readFirstIcon(source);
    switch (found.kind) {
    case PeIcon::FirstIcon::Kind::Icon:
        return decodeIco(
            QByteArray(reinterpret_cast<const char*>(found.ico.data()), static_cast<qsizetype>(found.ico.size())),
            size);
    case PeIcon::FirstIcon::Kind::NoIcon:
        // A Windows program or icon file without a usable icon stays without one, as on Windows.
        return QIcon();
    case PeIcon::FirstIcon::Kind::NotWindowsFile:
        break;
    }
    return desktopIconForProgram(path, size);
}
