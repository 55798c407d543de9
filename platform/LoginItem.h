#pragma once

#include "platform/Result.h"

#include <QtCore/QString>

#include <cstdint>

namespace platform {

// The main application's login item, as the service-management framework reports it. Raw values outside this list
// travel unchanged (static_cast of the raw value), so a caller can log the number.
enum class LoginItemStatus : std::int64_t {
    notRegistered = 0,
    enabled = 1,
    requiresApproval = 2,
    notFound = 3,
};

// A refused registration or unregistration: the framework's error code, its domain and its localized text.
struct LoginItemError {
    std::int64_t code = 0;
    QString domain;
    QString description;
};

// Starting the application itself when the user logs in (SMAppService.mainApp). Each call answers from the system's
// current state and may wait while the system (another process) answers, so the main thread makes none once its loop
// runs: callers ask from a worker (Platform::backgroundWork()). Thread-safe.
class LoginItem {
public:
    virtual ~LoginItem() = default;

    virtual LoginItemStatus status() = 0;
    // Success leaves the item enabled or waiting for the user's approval (see status()).
    virtual Result<void, LoginItemError> registerItem() = 0;
    virtual Result<void, LoginItemError> unregisterItem() = 0;
};

// A system without login items: never registered, and every change refused.
class UnsupportedLoginItem final : public LoginItem {
public:
    LoginItemStatus status() override { return LoginItemStatus::notFound; }
    Result<void, LoginItemError> registerItem() override { return refused(); }
    Result<void, LoginItemError> unregisterItem() override { return refused(); }

private:
    static Result<void, LoginItemError> refused()
    {
        return Result<void, LoginItemError>::failure(
            {1, QStringLiteral("SMAppServiceErrorDomain"), QStringLiteral("Login items are not available.")});
    }
};

} // namespace platform
