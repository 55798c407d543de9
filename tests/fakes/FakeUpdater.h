#pragma once

#include "platform/Updater.h"

#include <optional>

// The update framework in tests: it records how it was started and the checks the user asked for, and the test
// plays the framework's notices (or makes the machine have no framework at all).
class FakeUpdater final : public platform::Updater {
public:
    // Interface: platform::Updater
    platform::Result<void, platform::UpdaterError> start(const platform::UpdaterConfiguration& configuration) override
    {
        ++startCalls;
        if (unsupported)
            return platform::Result<void, platform::UpdaterError>::failure(platform::UpdaterError::unsupported);
        configuration_ = configuration;
        return platform::Result<void, platform::UpdaterError>::success();
    }
    void checkForUpdates() override { ++userChecks; }

    void showUpdate(const QString& version, bool userInitiated) { Q_EMIT willShowUpdate(version, userInitiated); }
    void finishSession() { Q_EMIT sessionFinished(); }
    const std::optional<platform::UpdaterConfiguration>& configuration() const { return configuration_; }

    bool unsupported = false;
    int startCalls = 0;
    int userChecks = 0;

private:
    std::optional<platform::UpdaterConfiguration> configuration_;
};
