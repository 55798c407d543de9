#pragma once

#include <QtCore/QString>

#include <cstdint>
#include <vector>

namespace platform {

struct RunningApplication {
    std::int64_t processIdentifier = 0;
    QString bundleIdentifier; // may be empty
    QString localizedName;
};

// The running applications and asking them to quit. Main thread only.
class Workspace {
public:
    virtual ~Workspace() = default;

    virtual std::vector<RunningApplication> runningApplications() = 0;
    // A polite quit request; false when it could not be delivered. The app may ignore it.
    virtual bool terminate(std::int64_t processIdentifier) = 0;
    // Quits at once.
    virtual bool forceTerminate(std::int64_t processIdentifier) = 0;
    virtual bool isTerminated(std::int64_t processIdentifier) = 0;
    // Asks this application itself to quit (NSApplication terminate), later on the main thread.
    virtual void terminateSelf() = 0;
};

} // namespace platform
