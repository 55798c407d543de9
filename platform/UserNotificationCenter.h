#pragma once

#include <QtCore/QString>

namespace platform {

// One request to the system's user-notification centre, delivered at once (no trigger).
struct UserNotificationRequest {
    QString identifier; // a new request with the same identifier replaces the shown one
    QString title;
    QString body;
    bool defaultSound = true; // the system's default notification sound
};

// The system's user notifications (UNUserNotificationCenter's stand-in). Adding is fire-and-forget:
// without the user's permission the system shows nothing and the caller is not told. Main thread only.
class UserNotificationCenter {
public:
    virtual ~UserNotificationCenter() = default;

    virtual void add(const UserNotificationRequest& request) = 0;
};

} // namespace platform
