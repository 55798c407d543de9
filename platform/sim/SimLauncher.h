#pragma once

#include "platform/Paths.h"
#include "platform/Result.h"

#include <QtCore/QString>

#include <atomic>
#include <chrono>
#include <functional>

namespace platform {

// Finds or starts the ambrel-sim that serves a runtime folder, as a process on the sim
// platform does at start-up (and again after losing its simulator), so that a process alone
// always has a Mac to read. Blocking; callable from any thread.
class SimLauncher {
public:
    using LogSink = std::function<void(const QString&)>;

    static constexpr const char* kProgram = "ambrel-sim";
    // Beside the socket: what the started simulator writes.
    static constexpr const char* kLogName = "ambrel-sim.log";
    // How long ensureServing() waits for a simulator it started to answer.
    static constexpr std::chrono::seconds kStartTimeout{10};
    // A started simulator exits this long after its last client has gone, so nothing is left running.
    static constexpr int kIdleExitSeconds = 5;

    // Success when a simulator of this user serves paths.runtime(), after starting one when none
    // did: found beside the running executable, else on PATH; detached, with the default scenario.
    // Waits at most kStartTimeout for it, and less once stop is set. log gets one line per start.
    static Result<void, QString> ensureServing(const Paths& paths, const LogSink& log,
                                               const std::atomic<bool>* stop = nullptr);
};

} // namespace platform
