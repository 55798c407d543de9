#pragma once

// The software-update driver. One per process, owned by the process services, which start it when it is
// first asked for; main thread only.
class SoftwareUpdateManager {
public:
    virtual ~SoftwareUpdateManager() = default;

    // Starts checking the update feed.
    virtual void start() = 0;
    // A check the user asked for (the dropdown's Check for Updates row): no result, no completion; the driver
    // shows what it finds itself.
    virtual void checkForUpdates() = 0;
};
