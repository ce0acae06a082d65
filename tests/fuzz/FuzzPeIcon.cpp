// libFuzzer target for the PE and ICO icon reader: any input must be read without a fault, and
// what comes out must be a self-consistent .ico image.
#include <cstdlib>

#include "widgets/PeIconReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PeIcon::MemorySource source(data, size);
    const std::vector<unsigned char> ico = PeIcon::firstIconAsIco(source);
    if (ico.empty()) {
        return 0;
    }
    const auto le16 = [&ico](std::size_t at) { return ico[at] | (ico[at + 1] << 8); };
    const auto le32 = [&le16](std::size_t at) {
        return static_cast<std::size_t>(le16(at)) | (static_cast<std::size_t>(le16(at + 2)) << 16);
    };
    const std::size_t count = static_cast<std::size_t>(le16(4));
    if (ico.size() < 6 || le16(0) != 0 || le16(2) != 1 || count == 0 || count > PeIcon::MaxImagesPerIcon
        || ico.size() > PeIcon::MaxIconBytes + 6 + 16 * count) {
        std::abort();
    }
    std::size_t expectedOffset = 6 + 16 * count;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t bytes = le32(6 + 16 * i + 8);
        const std::size_t offset = le32(6 + 16 * i + 12);
        if (offset != expectedOffset || bytes == 0 || bytes > ico.size() - offset) {
            std::abort();
        }
        expectedOffset += bytes;
    }
    if (expectedOffset != ico.size()) {
        std::abort();
    }
    return 0;
}
