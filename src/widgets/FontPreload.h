#pragma once

#include <functional>

// Reading the system's font configuration is the largest single cost of showing a first window
// with text. A FontPreload, made in main() before the application, has it read on a thread of its
// own while the application connects to the display; waitForPreloadedFonts() waits for that thread
// and is called before the program first reads the font database. The destructor waits too. The
// environment must not change once it is made (the thread reads it), and everything here belongs
// to the main thread. Windows has nothing to read ahead.
class FontPreload
{
public:
    // Reads ahead only if wanted() says so; it is asked on this thread, before anything is started.
    explicit FontPreload(const std::function<bool()>& wanted = {});
    ~FontPreload();
    FontPreload(const FontPreload&) = delete;
    FontPreload& operator=(const FontPreload&) = delete;
};

void waitForPreloadedFonts();
