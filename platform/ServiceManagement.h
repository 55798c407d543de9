#pragma once

#include "platform/Result.h"

#include <QtCore/QString>

#include <cstdint>

namespace platform {

// The registration state of a launch daemon, as the service-management framework reports it. The
// framework may report values outside this list: they travel unchanged (static_cast of the raw
// value), so a caller can log the raw number and treat it as unknown.
enum class DaemonStatus : std::int64_t {
    notRegistered = 0,
    enabled = 1,
    requiresApproval = 2,
    notFound = 3,
};

// What status() answers when the system could not be asked at all (the simulated Mac does not answer): not a
// state of the daemon, so callers keep what they knew.
inline constexpr DaemonStatus kDaemonStatusUnreadable = static_cast<DaemonStatus>(-1);

// A refused registration or unregistration: the framework's error code and its localized text.
struct ServiceError {
    std::int64_t code = 0;
    QString description;
};

// Registers, unregisters and reports the launch daemons of the application's bundle, each named by
// its property list ("io.tarnwick.ambrel.helper.plist"). Once a daemon is registered and the user
// has approved it, launchd starts it on demand when its Mach service is first connected to.
// Each call answers from the system's current state (nothing is cached between calls) and may
// block briefly on the system; callable from any one thread at a time.
class ServiceManagement {
public:
    virtual ~ServiceManagement() = default;

    // kDaemonStatusUnreadable when the system could not be asked.
    virtual DaemonStatus status(const QString& plistName) = 0;
    // Success leaves the daemon enabled or waiting for the user's approval (see status()).
    virtual Result<void, ServiceError> registerDaemon(const QString& plistName) = 0;
    // Stops a running instance and forgets the registration.
    virtual Result<void, ServiceError> unregisterDaemon(const QString& plistName) = 0;
};

// A name for logs and the command line: "enabled", "requiresApproval", …, or "unknown (N)".
inline QString daemonStatusName(DaemonStatus status)
{
    switch (status) {
    case DaemonStatus::notRegistered:
        return QStringLiteral("notRegistered");
    case DaemonStatus::enabled:
        return QStringLiteral("enabled");
    case DaemonStatus::requiresApproval:
        return QStringLiteral("requiresApproval");
    case DaemonStatus::notFound:
        return QStringLiteral("notFound");
    }
    if (status == kDaemonStatusUnreadable) return QStringLiteral("unreadable");
    return QStringLiteral("unknown (%1)").arg(static_cast<std::int64_t>(status));
}

} // namespace platform
