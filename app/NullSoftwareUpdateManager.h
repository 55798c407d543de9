#pragma once

#include "app/SoftwareUpdateManager.h"
#include "foundation/LogManager.h"

// The driver without an update framework: it never downloads or runs anything, and a check the user asks for
// only says so in the log.
class NullSoftwareUpdateManager final : public SoftwareUpdateManager {
public:
    // The log must outlive the driver.
    explicit NullSoftwareUpdateManager(LogManager& log) : log_(log) {}

    // SoftwareUpdateManager:
    void start() override {}
    void checkForUpdates() override
    {
        log_.log(QStringLiteral("🔄 Check for updates: this build checks no update feed"));
    }

private:
    LogManager& log_;
};
