#pragma once

#include "platform/LoginItem.h"

#include <mutex>
#include <optional>

// The application's login item as a test sets it: a status, what a successful registration leaves (none refuses it
// with the framework's "Operation not permitted"), and how often each call came. Called from the background worker;
// the test reads and sets it only while the worker is idle.
class FakeLoginItem final : public platform::LoginItem {
public:
    using Status = platform::LoginItemStatus;

    Status currentStatus = Status::notRegistered;
    std::optional<Status> afterRegister = Status::enabled;
    int registrations = 0;
    int unregistrations = 0;
    int statusQueries = 0;

    // Interface: platform::LoginItem
    Status status() override
    {
        std::lock_guard lock(mutex_);
        ++statusQueries;
        return currentStatus;
    }
    platform::Result<void, platform::LoginItemError> registerItem() override
    {
        std::lock_guard lock(mutex_);
        ++registrations;
        if (!afterRegister)
            return platform::Result<void, platform::LoginItemError>::failure(
                {1, QStringLiteral("SMAppServiceErrorDomain"), QStringLiteral("Operation not permitted")});
        currentStatus = *afterRegister;
        return platform::Result<void, platform::LoginItemError>::success();
    }
    platform::Result<void, platform::LoginItemError> unregisterItem() override
    {
        std::lock_guard lock(mutex_);
        ++unregistrations;
        currentStatus = Status::notRegistered;
        return platform::Result<void, platform::LoginItemError>::success();
    }

private:
    std::mutex mutex_;
};
