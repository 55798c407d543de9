#pragma once

#include "foundation/HttpPoster.h"

#include <QtCore/QString>

#include <memory>

namespace platform {
class Scheduler;
}

namespace foundation {

class LogManager;

// The HTTP poster of libambrel_http.so (foundation/http), loaded by the first post, so a run that posts nothing
// never maps Qt Network; later posts go straight to the poster the module made. Only the module the build made is
// loaded: its bytes are read, checked against the SHA-256 the program was built with (the helper trusts the app by
// its executable's digest, which a swapped module would get around) and loaded from that very copy. When it cannot
// be used (missing, changed, not a module), that is logged once and every post completes with an error text, as
// a transfer that failed, later through the scheduler. Once loaded the module stays for the rest of the process.
//
// Main thread only. The references must outlive the poster; completions still due when it goes are dropped.
class LazyHttpPoster final : public HttpPoster {
public:
    // The error text of every post once the module could not be used.
    static constexpr const char* kUnavailableError = "the HTTP module could not be loaded";

    // Looks for the module in folder (the program's own folder).
    LazyHttpPoster(const QString& folder, LogManager& logger, platform::Scheduler& scheduler);
    ~LazyHttpPoster() override;
    LazyHttpPoster(const LazyHttpPoster&) = delete;
    LazyHttpPoster& operator=(const LazyHttpPoster&) = delete;

    // Interface: HttpPoster
    void post(HttpPostRequest request, std::function<void(HttpPostReply)> done) override;

    // The poster of the module at modulePath, or null (and why) when the module cannot be used.
    static std::unique_ptr<HttpPoster> loadModule(const QString& modulePath, QString& problem);
    // Where the module lies in folder.
    static QString modulePathIn(const QString& folder);

private:
    const QString modulePath_;
    LogManager& logger_;
    platform::Scheduler& scheduler_;
    bool tried_ = false;
    std::unique_ptr<HttpPoster> poster_;
    // Held while the poster lives; failed completions still queued check it.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace foundation
