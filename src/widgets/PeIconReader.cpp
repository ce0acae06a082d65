#include "widgets/PeIconReader.h"

#include <cstring>
#include <optional>

namespace PeIcon {

bool MemorySource::read(std::uint64_t offset, void* out, std::size_t length)
{
    if (offset > m_size || length > m_size - offset) {
        return false;
    }
    if (length > 0) {
        std::memcpy(out, m_data + offset, length);
    }
    return true;
}

namespace {

using Bytes = std::vector<unsigned char>;

constexpr std::uint16_t ResourceTypeIcon = 3;
constexpr std::uint16_t ResourceTypeGroupIcon = 14;
constexpr std::uint32_t HighBit = 0x80000000u;
// The Windows loader refuses images with more sections than this.
constexpr std::uint16_t MaxSections = 96;
constexpr std::size_t IconDirSize = 6;
constexpr std::size_t IcoEntrySize = 16;
constexpr std::size_t GroupEntrySize = 14;

std::uint16_t le16(const unsigned char* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t le32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8)
        | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void put16(Bytes& out, std::size_t at, std::uint16_t value)
{
    out[at] = static_cast<unsigned char>(value & 0xFF);
    out[at + 1] = static_cast<unsigned char>(value >> 8);
}

void put32(Bytes& out, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        out[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>((value >> (8 * i)) & 0xFF);
    }
}

std::optional<Bytes> readBytes(ByteSource& source, std::uint64_t offset, std::size_t length)
{
    Bytes bytes(length);
    if (!source.read(offset, bytes.data(), length)) {
        return std::nullopt;
    }
    return bytes;
}

// One image of an icon: the 12 leading bytes its directory entry describes it with (sizes, colour
// count, planes, bit count, byte count) and where its data lies in the source.
struct IconImage
{
    unsigned char entry[12];
    std::uint64_t offset;
    std::uint32_t size;
};

// Builds the standalone .ico image; an icon with no readable image is no icon.
Bytes assembleIco(ByteSource& source, const std::vector<IconImage>& images)
{
    if (images.empty()) {
        return {};
    }
    const std::size_t headerSize = IconDirSize + IcoEntrySize * images.size();
    std::size_t total = headerSize;
    for (const IconImage& image : images) {
        total += image.size;
    }
    Bytes out(total);
    put16(out, 0, 0);
    put16(out, 2, 1);
    put16(out, 4, static_cast<std::uint16_t>(images.size()));
    std::size_t dataAt = headerSize;
    for (std::size_t i = 0; i < images.size(); ++i) {
        const IconImage& image = images[i];
        const std::size_t entryAt = IconDirSize + IcoEntrySize * i;
        std::memcpy(out.data() + entryAt, image.entry, 8);
        put32(out, entryAt + 8, image.size);
        put32(out, entryAt + 12, static_cast<std::uint32_t>(dataAt));
        if (!source.read(image.offset, out.data() + dataAt, image.size)) {
            return {};
        }
        dataAt += image.size;
    }
    return out;
}

// Whether another image of this size still fits the bounds of one icon.
bool fitsBounds(const std::vector<IconImage>& images, std::size_t bytesSoFar, std::uint32_t size)
{
    return size > 0 && size <= MaxImageBytes && images.size() < MaxImagesPerIcon && bytesSoFar + size <= MaxIconBytes;
}

Bytes readIcoFile(ByteSource& source)
{
    const auto header = readBytes(source, 0, IconDirSize);
    if (!header || le16(header->data()) != 0 || le16(header->data() + 2) != 1) {
        return {};
    }
    const std::uint16_t count = le16(header->data() + 4);
    const auto entries = readBytes(source, IconDirSize, IcoEntrySize * count);
    if (count == 0 || !entries) {
        return {};
    }
    std::vector<IconImage> images;
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char* entry = entries->data() + IcoEntrySize * i;
        IconImage image {};
        std::memcpy(image.entry, entry, sizeof image.entry);
        image.size = le32(entry + 8);
        image.offset = le32(entry + 12);
        if (image.offset > source.size() || image.size > source.size() - image.offset) {
            continue;
        }
        if (!fitsBounds(images, bytes, image.size)) {
            continue;
        }
        bytes += image.size;
        images.push_back(image);
    }
    return assembleIco(source, images);
}

// A PE file's section table and resource directory, enough to map resource addresses (RVAs) to
// file offsets.
class PeFile
{
public:
    explicit PeFile(ByteSource& source)
        : m_source(source)
    {
    }

    // False when the headers are malformed; a file without resources loads with resourceRva 0.
    bool load();
    std::uint32_t resourceRva() const { return m_resourceRva; }

    // The file offset of [rva, rva + length) when that range lies wholly in one section's data.
    std::optional<std::uint64_t> offsetOf(std::uint64_t rva, std::uint64_t length) const;
    std::optional<Bytes> readAt(std::uint64_t rva, std::size_t length) const;

private:
    struct Section
    {
        std::uint32_t virtualAddress;
        std::uint32_t rawSize;
        std::uint32_t rawOffset;
    };

    ByteSource& m_source;
    std::vector<Section> m_sections;
    std::uint32_t m_resourceRva = 0;
};

bool PeFile::load()
{
    const auto dos = readBytes(m_source, 0, 64);
    if (!dos || (*dos)[0] != 'M' || (*dos)[1] != 'Z') {
        return false;
    }
    const std::uint64_t peAt = le32(dos->data() + 0x3C);
    const auto fileHeader = readBytes(m_source, peAt, 24);
    if (!fileHeader || std::memcmp(fileHeader->data(), "PE\0\0", 4) != 0) {
        return false;
    }
    const std::uint16_t sectionCount = le16(fileHeader->data() + 6);
    const std::uint16_t optionalSize = le16(fileHeader->data() + 20);
    const std::uint64_t optionalAt = peAt + 24;
    const auto optional = readBytes(m_source, optionalAt, optionalSize);
    if (!optional || optionalSize < 2 || sectionCount > MaxSections) {
        return false;
    }
    std::size_t rvaCountAt = 0;
    switch (le16(optional->data())) {
    case 0x10B: // PE32
        rvaCountAt = 92;
        break;
    case 0x20B: // PE32+
        rvaCountAt = 108;
        break;
    default:
        return false;
    }
    const std::size_t resourceEntryAt = rvaCountAt + 4 + 2 * 8;
    if (optionalSize >= resourceEntryAt + 8 && le32(optional->data() + rvaCountAt) > 2) {
        m_resourceRva = le32(optional->data() + resourceEntryAt);
    }

    const auto table = readBytes(m_source, optionalAt + optionalSize, std::size_t {40} * sectionCount);
    if (!table) {
        return false;
    }
    for (std::size_t i = 0; i < sectionCount; ++i) {
        const unsigned char* header = table->data() + 40 * i;
        const Section section {le32(header + 12), le32(header + 16), le32(header + 20)};
        // The loader refuses an image whose sections run past the end of the file, so a cut-off
        // executable has no icon even where its resources happen to survive.
        if (section.rawOffset + std::uint64_t {section.rawSize} > m_source.size()) {
            return false;
        }
        m_sections.push_back(section);
    }
    return true;
}

std::optional<std::uint64_t> PeFile::offsetOf(std::uint64_t rva, std::uint64_t length) const
{
    for (const Section& section : m_sections) {
        if (rva >= section.virtualAddress && rva - section.virtualAddress <= section.rawSize
            && length <= section.rawSize - (rva - section.virtualAddress)) {
            return section.rawOffset + (rva - section.virtualAddress);
        }
    }
    return std::nullopt;
}

std::optional<Bytes> PeFile::readAt(std::uint64_t rva, std::size_t length) const
{
    const auto offset = offsetOf(rva, length);
    if (!offset) {
        return std::nullopt;
    }
    return readBytes(m_source, *offset, length);
}

// The resource tree: type, then name, then language, each a directory of entries. Offsets inside
// the tree are relative to its root; the leaves hold RVAs of the data.
class ResourceTree
{
public:
    explicit ResourceTree(const PeFile& pe)
        : m_pe(pe)
    {
    }

    struct Data
    {
        std::uint64_t fileOffset;
        std::uint32_t size;
    };

    struct Entry
    {
        std::uint32_t name;
        std::uint32_t target;
    };
    // The entries of the directory at dirOffset, or only its numbered ones.
    std::optional<std::vector<Entry>> entries(std::uint32_t dirOffset, bool idsOnly) const;
    // The subdirectory under the numbered entry id among the entries.
    static std::optional<std::uint32_t> subdirectoryById(const std::vector<Entry>& ids, std::uint16_t id);
    std::optional<std::uint32_t> subdirectoryById(std::uint32_t dirOffset, std::uint16_t id) const;
    // The first entry of the directory, which must lead to a subdirectory.
    std::optional<std::uint32_t> firstSubdirectory(std::uint32_t dirOffset) const;
    // The data of the first language under a name directory.
    std::optional<Data> firstLanguageData(std::uint32_t nameDirOffset) const;

private:
    const PeFile& m_pe;
};

std::optional<std::vector<ResourceTree::Entry>> ResourceTree::entries(std::uint32_t dirOffset, bool idsOnly) const
{
    const std::uint64_t dirRva = std::uint64_t {m_pe.resourceRva()} + dirOffset;
    const auto header = m_pe.readAt(dirRva, 16);
    if (!header) {
        return std::nullopt;
    }
    const std::size_t named = le16(header->data() + 12);
    const std::size_t ids = le16(header->data() + 14);
    const std::size_t skip = idsOnly ? named : 0;
    const std::size_t count = idsOnly ? ids : named + ids;
    const auto raw = m_pe.readAt(dirRva + 16 + 8 * skip, 8 * count);
    if (!raw) {
        return std::nullopt;
    }
    std::vector<Entry> list(count);
    for (std::size_t i = 0; i < count; ++i) {
        list[i] = {le32(raw->data() + 8 * i), le32(raw->data() + 8 * i + 4)};
    }
    return list;
}

std::optional<std::uint32_t> ResourceTree::subdirectoryById(std::uint32_t dirOffset, std::uint16_t id) const
{
    const auto list = entries(dirOffset, true);
    return list ? subdirectoryById(*list, id) : std::nullopt;
}

std::optional<std::uint32_t> ResourceTree::subdirectoryById(const std::vector<Entry>& ids, std::uint16_t id)
{
    for (const Entry& entry : ids) {
        if (entry.name == id) {
            if (!(entry.target & HighBit)) {
                return std::nullopt;
            }
            return entry.target & ~HighBit;
        }
    }
    return std::nullopt;
}

std::optional<std::uint32_t> ResourceTree::firstSubdirectory(std::uint32_t dirOffset) const
{
    const auto list = entries(dirOffset, false);
    if (!list || list->empty() || !(list->front().target & HighBit)) {
        return std::nullopt;
    }
    return list->front().target & ~HighBit;
}

std::optional<ResourceTree::Data> ResourceTree::firstLanguageData(std::uint32_t nameDirOffset) const
{
    const auto list = entries(nameDirOffset, false);
    // A leaf that claims to be a directory again would lead back into the tree: refuse it rather
    // than follow it, which also bounds the walk at three levels.
    if (!list || list->empty() || (list->front().target & HighBit)) {
        return std::nullopt;
    }
    const auto leaf = m_pe.readAt(std::uint64_t {m_pe.resourceRva()} + list->front().target, 16);
    if (!leaf) {
        return std::nullopt;
    }
    const std::uint32_t size = le32(leaf->data() + 4);
    const auto offset = m_pe.offsetOf(le32(leaf->data()), size);
    if (!offset) {
        return std::nullopt;
    }
    return Data {*offset, size};
}

Bytes readPeIcon(ByteSource& source)
{
    PeFile pe(source);
    if (!pe.load() || pe.resourceRva() == 0) {
        return {};
    }
    const ResourceTree tree(pe);
    const auto groupType = tree.subdirectoryById(0, ResourceTypeGroupIcon);
    const auto iconType = tree.subdirectoryById(0, ResourceTypeIcon);
    const auto iconIds = iconType ? tree.entries(*iconType, true) : std::nullopt;
    if (!groupType || !iconIds) {
        return {};
    }
    const auto firstGroup = tree.firstSubdirectory(*groupType);
    const auto group = firstGroup ? tree.firstLanguageData(*firstGroup) : std::nullopt;
    if (!group || group->size < IconDirSize) {
        return {};
    }
    const auto header = readBytes(source, group->fileOffset, IconDirSize);
    if (!header || le16(header->data()) != 0 || le16(header->data() + 2) != 1) {
        return {};
    }
    const std::size_t count = le16(header->data() + 4);
    if (IconDirSize + GroupEntrySize * count > group->size) {
        return {};
    }
    const auto entries = readBytes(source, group->fileOffset + IconDirSize, GroupEntrySize * count);
    if (!entries) {
        return {};
    }
    std::vector<IconImage> images;
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < count && i < MaxImagesPerIcon; ++i) {
        const unsigned char* entry = entries->data() + GroupEntrySize * i;
        const auto iconName = ResourceTree::subdirectoryById(*iconIds, le16(entry + 12));
        const auto data = iconName ? tree.firstLanguageData(*iconName) : std::nullopt;
        // An image the group names but the file lacks is left out, as a damaged entry would be.
        if (!data || !fitsBounds(images, bytes, data->size)) {
            continue;
        }
        IconImage image {};
        std::memcpy(image.entry, entry, sizeof image.entry);
        image.offset = data->fileOffset;
        image.size = data->size;
        bytes += image.size;
        images.push_back(image);
    }
    return assembleIco(source, images);
}

} // namespace

FirstIcon readFirstIcon(ByteSource& source)
{
    // A file too short for the whole magic may still begin with "MZ".
    unsigned char magic[4] = {};
    const std::size_t length = source.size() < sizeof magic ? static_cast<std::size_t>(source.size()) : sizeof magic;
    if (!source.read(0, magic, length)) {
        return {};
    }
    FirstIcon found;
    if (length >= 2 && magic[0] == 'M' && magic[1] == 'Z') {
        found.ico = readPeIcon(source);
    } else if (length == sizeof magic && magic[0] == 0 && magic[1] == 0 && magic[2] == 1 && magic[3] == 0) {
        found.ico = readIcoFile(source);
    } else {
        return found;
    }
    found.kind = found.ico.empty() ? FirstIcon::Kind::NoIcon : FirstIcon::Kind::Icon;
    return found;
}

std::vector<unsigned char> firstIconAsIco(ByteSource& source)
{
    return readFirstIcon(source).ico;
}

} // namespace PeIcon
