#include "support/PeFixture.h"

#include <algorithm>

#include <QBuffer>
#include <QImage>

namespace PeFixture {

void put16(QByteArray& bytes, int at, quint16 value)
{
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
}

void put32(QByteArray& bytes, int at, quint32 value)
{
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

namespace {

void append16(QByteArray& bytes, quint16 value)
{
    bytes.append(2, '\0');
    put16(bytes, static_cast<int>(bytes.size()) - 2, value);
}

void append32(QByteArray& bytes, quint32 value)
{
    bytes.append(4, '\0');
    put32(bytes, static_cast<int>(bytes.size()) - 4, value);
}

void padTo(QByteArray& bytes, int alignment)
{
    while (bytes.size() % alignment != 0) {
        bytes.append('\0');
    }
}

// The edge of an icon image as its own header gives it.
int imageEdge(const QByteArray& image)
{
    if (image.startsWith("\x89PNG")) {
        const auto* p = reinterpret_cast<const uchar*>(image.constData()) + 16;
        return (p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
    }
    const auto* p = reinterpret_cast<const uchar*>(image.constData()) + 4;
    return p[0] | (p[1] << 8);
}

// The first 12 bytes of an ICONDIRENTRY or GRPICONDIRENTRY.
QByteArray directoryEntryHead(const QByteArray& image)
{
    QByteArray entry;
    const int edge = imageEdge(image);
    entry.append(static_cast<char>(edge >= 256 ? 0 : edge));
    entry.append(static_cast<char>(edge >= 256 ? 0 : edge));
    entry.append('\0'); // colour count
    entry.append('\0'); // reserved
    append16(entry, 1); // planes
    append16(entry, 32);
    append32(entry, static_cast<quint32>(image.size()));
    return entry;
}

QByteArray iconDirectory(int count)
{
    QByteArray header;
    append16(header, 0);
    append16(header, 1);
    append16(header, static_cast<quint16>(count));
    return header;
}

} // namespace

QByteArray bmpIconImage(int size, const QColor& colour)
{
    QByteArray dib;
    append32(dib, 40);
    append32(dib, static_cast<quint32>(size));
    append32(dib, static_cast<quint32>(size * 2)); // colour rows and mask rows
    append16(dib, 1);
    append16(dib, 32);
    append32(dib, 0); // BI_RGB
    const int maskStride = ((size + 31) / 32) * 4;
    append32(dib, static_cast<quint32>(size * size * 4 + maskStride * size));
    append32(dib, 0);
    append32(dib, 0);
    append32(dib, 0);
    append32(dib, 0);
    for (int i = 0; i < size * size; ++i) {
        dib.append(static_cast<char>(colour.blue()));
        dib.append(static_cast<char>(colour.green()));
        dib.append(static_cast<char>(colour.red()));
        dib.append(static_cast<char>(0xFF));
    }
    dib.append(maskStride * size, '\0');
    return dib;
}

QByteArray pngIconImage(int size, const QColor& colour)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

QByteArray icoFile(const QList<QByteArray>& images)
{
    QByteArray ico = iconDirectory(static_cast<int>(images.size()));
    int dataAt = 6 + 16 * static_cast<int>(images.size());
    for (const QByteArray& image : images) {
        ico.append(directoryEntryHead(image));
        append32(ico, static_cast<quint32>(dataAt));
        dataAt += static_cast<int>(image.size());
    }
    for (const QByteArray& image : images) {
        ico.append(image);
    }
    return ico;
}

namespace {

constexpr int PeHeaderAt = 0x80;
constexpr int FileAlignment = 0x200;
constexpr quint32 SectionAlignment = 0x1000;
constexpr quint32 CodeRva = 0x1000;
constexpr quint32 ResourceRva = 0x2000;

struct Leaf
{
    quint16 id;
    QString name;
    QByteArray data;
};

// The resource section for the given groups, and where its pieces lie within it.
struct ResourceSection
{
    QByteArray bytes;
    int firstGroupLeaf = 0;
    int firstGroupData = 0;
    int firstIconLeaf = 0;
};

ResourceSection resourceSection(QList<IconGroup> groups)
{
    std::stable_sort(groups.begin(), groups.end(), [](const IconGroup& a, const IconGroup& b) {
        if (a.name.isEmpty() != b.name.isEmpty()) {
            return !a.name.isEmpty();
        }
        return a.name.isEmpty() ? a.id < b.id : a.name < b.name;
    });
    QList<Leaf> icons;
    QList<Leaf> groupLeaves;
    for (const IconGroup& group : groups) {
        QByteArray data = iconDirectory(static_cast<int>(group.images.size()));
        for (const QByteArray& image : group.images) {
            const auto id = static_cast<quint16>(icons.size() + 1);
            icons.append({id, QString(), image});
            data.append(directoryEntryHead(image));
            append16(data, id);
        }
        groupLeaves.append({group.id, group.name, data});
    }

    // Layout: root, the two type directories, one language directory per leaf, name strings, data
    // entries, data.
    const int leafCount = static_cast<int>(icons.size() + groupLeaves.size());
    const int root = 0;
    const int iconType = root + 16 + 2 * 8;
    const int groupType = iconType + 16 + 8 * static_cast<int>(icons.size());
    const int languages = groupType + 16 + 8 * static_cast<int>(groupLeaves.size());
    int strings = languages + 24 * leafCount;
    int stringsEnd = strings;
    for (const Leaf& leaf : groupLeaves) {
        if (!leaf.name.isEmpty()) {
            stringsEnd += 2 + 2 * static_cast<int>(leaf.name.size());
        }
    }
    const int dataEntries = (stringsEnd + 3) / 4 * 4;
    const int dataStart = dataEntries + 16 * leafCount;

    ResourceSection section;
    QByteArray& rs = section.bytes;
    rs.fill('\0', dataStart);
    auto directory = [&rs](int at, int named, int ids) {
        put16(rs, at + 12, static_cast<quint16>(named));
        put16(rs, at + 14, static_cast<quint16>(ids));
    };
    directory(root, 0, 2);
    put32(rs, root + 16, 3);
    put32(rs, root + 20, 0x80000000u | static_cast<quint32>(iconType));
    put32(rs, root + 24, 14);
    put32(rs, root + 28, 0x80000000u | static_cast<quint32>(groupType));

    int named = 0;
    for (const Leaf& leaf : groupLeaves) {
        named += leaf.name.isEmpty() ? 0 : 1;
    }
    directory(iconType, 0, static_cast<int>(icons.size()));
    directory(groupType, named, static_cast<int>(groupLeaves.size()) - named);

    int leafIndex = 0;
    auto addLeaf = [&](int typeEntry, const Leaf& leaf) {
        const int language = languages + 24 * leafIndex;
        const int dataEntry = dataEntries + 16 * leafIndex;
        if (leaf.name.isEmpty()) {
            put32(rs, typeEntry, leaf.id);
        } else {
            put32(rs, typeEntry, 0x80000000u | static_cast<quint32>(strings));
            put16(rs, strings, static_cast<quint16>(leaf.name.size()));
            for (int i = 0; i < leaf.name.size(); ++i) {
                put16(rs, strings + 2 + 2 * i, leaf.name.at(i).unicode());
            }
            strings += 2 + 2 * static_cast<int>(leaf.name.size());
        }
        put32(rs, typeEntry + 4, 0x80000000u | static_cast<quint32>(language));
        directory(language, 0, 1);
        put32(rs, language + 16, 0x0409);
        put32(rs, language + 20, static_cast<quint32>(dataEntry));
        padTo(rs, 8);
        put32(rs, dataEntry, ResourceRva + static_cast<quint32>(rs.size()));
        put32(rs, dataEntry + 4, static_cast<quint32>(leaf.data.size()));
        ++leafIndex;
        const int dataAt = static_cast<int>(rs.size());
        rs.append(leaf.data);
        return std::make_pair(language + 16, dataAt);
    };
    for (int i = 0; i < icons.size(); ++i) {
        addLeaf(iconType + 16 + 8 * i, icons.at(i));
        if (i == 0) {
            section.firstIconLeaf = dataEntries;
        }
    }
    for (int i = 0; i < groupLeaves.size(); ++i) {
        const auto [leafEntry, dataAt] = addLeaf(groupType + 16 + 8 * i, groupLeaves.at(i));
        if (i == 0) {
            section.firstGroupLeaf = leafEntry;
            section.firstGroupData = dataAt;
        }
    }
    return section;
}

void writeSectionHeader(QByteArray& bytes,
                        int at,
                        const char* name,
                        quint32 rva,
                        quint32 virtualSize,
                        int rawOffset,
                        int rawSize,
                        quint32 characteristics)
{
    for (int i = 0; name[i] != '\0' && i < 8; ++i) {
        bytes[at + i] = name[i];
    }
    put32(bytes, at + 8, virtualSize);
    put32(bytes, at + 12, rva);
    put32(bytes, at + 16, static_cast<quint32>(rawSize));
    put32(bytes, at + 20, static_cast<quint32>(rawOffset));
    put32(bytes, at + 36, characteristics);
}

quint32 alignUp(quint32 value, quint32 alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

} // namespace

Executable executable(const Options& options)
{
    Executable exe;
    const bool withResources = !options.groups.isEmpty();
    const ResourceSection resources = withResources ? resourceSection(options.groups) : ResourceSection {};
    const int sectionCount = withResources ? 2 : 1;
    const int optionalSize = options.pe32plus ? 240 : 224;

    QByteArray& b = exe.bytes;
    b.fill('\0', FileAlignment * 2);
    b[0] = 'M';
    b[1] = 'Z';
    put32(b, 0x3C, PeHeaderAt);

    exe.peHeader = PeHeaderAt;
    b.replace(PeHeaderAt, 4, QByteArray("PE\0\0", 4));
    const int coff = PeHeaderAt + 4;
    put16(b, coff, options.pe32plus ? 0x8664 : 0x014C);
    put16(b, coff + 2, static_cast<quint16>(sectionCount));
    put16(b, coff + 16, static_cast<quint16>(optionalSize));
    put16(b, coff + 18, options.pe32plus ? 0x0022 : 0x0102);

    const int opt = coff + 20;
    const quint32 resourceRawSize = alignUp(static_cast<quint32>(resources.bytes.size()), FileAlignment);
    const quint32 imageSize = withResources ? ResourceRva + alignUp(resourceRawSize, SectionAlignment) : ResourceRva;
    put16(b, opt, options.pe32plus ? 0x20B : 0x10B);
    put32(b, opt + 4, FileAlignment);
    put32(b, opt + 16, CodeRva);
    put32(b, opt + 20, CodeRva);
    if (options.pe32plus) {
        put32(b, opt + 24, 0x40000000u);
        put32(b, opt + 28, 0x1u);
    } else {
        put32(b, opt + 28, 0x00400000u);
    }
    put32(b, opt + 32, SectionAlignment);
    put32(b, opt + 36, FileAlignment);
    put16(b, opt + 40, 6);
    put16(b, opt + 48, 6);
    put32(b, opt + 56, imageSize);
    put32(b, opt + 60, FileAlignment);
    put16(b, opt + 68, 2); // GUI subsystem
    const int rvaCount = opt + (options.pe32plus ? 108 : 92);
    put32(b, rvaCount, 16);
    if (withResources) {
        put32(b, rvaCount + 4 + 2 * 8, ResourceRva);
        put32(b, rvaCount + 4 + 2 * 8 + 4, static_cast<quint32>(resources.bytes.size()));
    }

    exe.sectionTable = opt + optionalSize;
    writeSectionHeader(b, exe.sectionTable, ".text", CodeRva, 1, FileAlignment, FileAlignment, 0x60000020u);
    b[FileAlignment] = static_cast<char>(0xC3); // ret
    if (withResources) {
        const int rawOffset = FileAlignment * 2;
        writeSectionHeader(b,
                           exe.sectionTable + 40,
                           ".rsrc",
                           ResourceRva,
                           static_cast<quint32>(resources.bytes.size()),
                           rawOffset,
                           static_cast<int>(resourceRawSize),
                           0x40000040u);
        b.append(resources.bytes);
        b.append(static_cast<int>(resourceRawSize) - static_cast<int>(resources.bytes.size()), '\0');
        exe.resourceSection = rawOffset;
        exe.firstGroupLeaf = rawOffset + resources.firstGroupLeaf;
        exe.firstGroupData = rawOffset + resources.firstGroupData;
        exe.firstIconLeaf = rawOffset + resources.firstIconLeaf;
    }
    return exe;
}

} // namespace PeFixture
