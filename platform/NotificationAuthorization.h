#pragma once

#include "platform/Scheduler.h"

#include <functional>
#include <optional>

namespace platform {

// The kinds of notification the application asks to be allowed (UNAuthorizationOptions).
struct NotificationAuthorizationOptions {
    bool alert = false;
    bool badge = false;
    bool sound = false;
};

enum class NotificationAuthorizationError {
    unsupported, // this machine has no per-application permission to ask for
    unavailable, // the notification centre could not be reached
};

// The user's permission for this application's notifications (UNUserNotificationCenter.requestAuthorization). The
// system asks the user the first time and remembers the answer. Main thread only: the answer is delivered later on
// the main thread, never from inside the call; with an error, granted is false.
class NotificationAuthorization {
public:
    using Completion = std::function<void(bool granted, std::optional<NotificationAuthorizationError> error)>;

    virtual ~NotificationAuthorization() = default;

    virtual void requestAuthorization(const NotificationAuthorizationOptions& options, Completion completion) = 0;
};

// Nobody to ask: every request is refused as unsupported.
class UnsupportedNotificationAuthorization final : public NotificationAuthorization {
public:
    // The scheduler outlives this object.
    explicit UnsupportedNotificationAuthorization(Scheduler& scheduler) : scheduler_(scheduler) {}
    void requestAuthorization(const NotificationAuthorizationOptions&, Completion completion) override
    {
        scheduler_.post([completion = std::move(completion)] {
            if (completion) completion(false, NotificationAuthorizationError::unsupported);
        });
    }

private:
    Scheduler& scheduler_;
};

} // namespace platform
