#include "widgets/FontPreload.h"

FontPreload::FontPreload(const std::function<bool()>&) { }

FontPreload::~FontPreload() = default;

void waitForPreloadedFonts() { }
