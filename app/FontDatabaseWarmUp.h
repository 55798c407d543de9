#pragma once

#include <thread>

namespace app {

// Fills Qt's font database on a thread of its own while the main thread makes the platform and the services. The
// menu-bar icon's first text would otherwise fill it on the main thread before the first frame: fontconfig parses
// its fifty-odd configuration files and reads its caches, and Qt registers every font, the largest single part of
// the start-up after loading the libraries. QFontDatabase fills itself under its own mutex, so the main thread's
// first font lookup simply takes the filled database (waiting for the rest when it comes early). Make it once the
// QGuiApplication exists; the destructor waits for the thread.
class FontDatabaseWarmUp {
public:
    FontDatabaseWarmUp();
    ~FontDatabaseWarmUp();
    FontDatabaseWarmUp(const FontDatabaseWarmUp&) = delete;
    FontDatabaseWarmUp& operator=(const FontDatabaseWarmUp&) = delete;

private:
    std::thread filler_;
};

} // namespace app
