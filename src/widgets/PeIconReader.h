#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Reads the first icon of a Windows PE executable or DLL (PE32 and PE32+) or of an .ico file and
// hands it back as a standalone .ico image, ready for an ICO decoder. Plain C++ with no Qt inside,
// so the same code serves on every system and can be fuzzed on its own.
//
// The input is never trusted: every offset, size and count is checked against the bytes that
// exist, the resource tree is walked to a fixed depth (a directory that points back into the tree
// is simply refused), and no read ever leaves the source.
namespace PeIcon {

// Random access to the bytes of one file. The parser reads only the few small pieces it needs, so
// a large executable whose resources sit at its end is never read whole.
class ByteSource
{
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t size() const = 0;
    // Fills exactly length bytes from offset, or returns false.
    virtual bool read(std::uint64_t offset, void* out, std::size_t length) = 0;
};

class MemorySource final : public ByteSource
{
public:
    MemorySource(const void* data, std::size_t size)
        : m_data(static_cast<const unsigned char*>(data))
        , m_size(size)
    {
    }
    std::uint64_t size() const override { return m_size; }
    bool read(std::uint64_t offset, void* out, std::size_t length) override;

private:
    const unsigned char* m_data;
    std::size_t m_size;
};

// Bounds that keep a hostile file from making us allocate or decode without end.
constexpr std::size_t MaxImagesPerIcon = 64;
constexpr std::uint32_t MaxImageBytes = 4u * 1024u * 1024u;
constexpr std::size_t MaxIconBytes = 16u * 1024u * 1024u;

// What a file holds by way of a Windows icon. A file that begins like a PE file ("MZ") or an .ico
// file is a Windows file; it has an icon only when one could be read from it.
struct FirstIcon
{
    enum class Kind { NotWindowsFile, NoIcon, Icon };
    Kind kind = Kind::NotWindowsFile;
    // The .ico bytes (ICONDIR, entries, image data) when kind is Icon.
    std::vector<unsigned char> ico;
};

// The file's first icon: for a PE file the first icon group in resource-directory order (named
// groups first, then numbered ones ascending, as a linker stores them); for an .ico file its own
// valid images.
FirstIcon readFirstIcon(ByteSource& source);

// The .ico bytes of the file's first icon; empty when the file is not a Windows file, has no icon,
// or is malformed.
std::vector<unsigned char> firstIconAsIco(ByteSource& source);

} // namespace PeIcon
