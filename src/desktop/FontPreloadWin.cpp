#include "desktop/FontPreload.h"

FontPreload::FontPreload() = default;

FontPreload::~FontPreload() = default;

void waitForPreloadedFonts() { }
