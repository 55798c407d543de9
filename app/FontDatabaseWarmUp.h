#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace app {

// Fills Qt's font database on a thread of its own while the main thread makes the platform and the services. The
// menu-bar icon's first text would otherwise fill it on the main thread before the first frame: fontconfig parses
// its fifty-odd configuration files and reads its caches, and Qt registers every font, the largest single part of
// the start-up after loading the libraries. QFontDatabase fills itself under its own mutex, so the main thread's
// first font lookup simply takes the filled database (waiting for the rest when it comes early).
//
// Made before the QGuiApplication, the thread reads fontconfig's configuration at once, which needs no Qt; fill()
// then lets it go on to Qt's database, once the application exists and the arguments have been read (a mistyped
// option or --help ends the process there, and an exit under a thread filling the database destroys a mutex it
// holds). Without fill() the thread stops after the configuration.
class FontDatabaseWarmUp {
public:
    FontDatabaseWarmUp();
    ~FontDatabaseWarmUp();
    FontDatabaseWarmUp(const FontDatabaseWarmUp&) = delete;
    FontDatabaseWarmUp& operator=(const FontDatabaseWarmUp&) = delete;

    void fill();
    // Waits for the thread, and what fill() has not yet asked for is not done. The destructor does it too; one that
    // runs after the application object's must be called while it still exists.
    void join();

private:
    void go(bool fill);

    std::mutex mutex_;
    std::condition_variable decided_;
    std::optional<bool> fill_; // guarded by mutex_
    std::thread filler_;
};

} // namespace app
