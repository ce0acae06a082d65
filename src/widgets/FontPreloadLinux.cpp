#include "widgets/FontPreload.h"

#include <thread>

#include <fontconfig/fontconfig.h>

namespace {

std::thread preload;

} // namespace

FontPreload::FontPreload(const std::function<bool()>& wanted)
{
    if (wanted && !wanted()) {
        return;
    }
    // Qt's font database asks fontconfig for the same configuration and gets this one; should Qt
    // ask while the thread still reads, fontconfig keeps one of the two and frees the other.
    preload = std::thread([] { FcInit(); });
}

FontPreload::~FontPreload()
{
    waitForPreloadedFonts();
}

void waitForPreloadedFonts()
{
    if (preload.joinable()) {
        preload.join();
    }
}
