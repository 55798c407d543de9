#pragma once

#include "platform/ServiceManagement.h"
#include "platform/sim/SimChannel.h"

#include <QtCore/QJsonValue>

#include <chrono>

namespace platform {

// Error codes of our own for exchanges that went wrong on the way (the framework's are positive).
inline constexpr std::int64_t kSimServiceUnreachable = -2;
inline constexpr std::int64_t kSimServiceMalformedReply = -3;

// {"status": <int>} as a status; nothing for anything else.
std::optional<DaemonStatus> toDaemonStatus(const QJsonValue& reply);
// The reply of daemon.register / daemon.unregister: {"status"} is success, {"errorCode",
// "errorDescription"} the framework's refusal; anything else is malformed.
Result<void, ServiceError> toServiceResult(const QJsonValue& reply);

// The service-management stand-in of the simulated Mac (the daemon.* requests of SimProtocol.h).
// The simulator reads who registers from the kernel, so a registration names this process's own
// executable. A lost simulator reads as notFound, and a failed request as a ServiceError with a
// negative code.
class SimServiceManagement final : public ServiceManagement {
public:
    // How long a registration or unregistration may take to be answered.
    static constexpr std::chrono::milliseconds kChangeReplyTimeout{15000};

    explicit SimServiceManagement(SimChannel& channel) : channel_(channel) {}

    // Interface: ServiceManagement
    DaemonStatus status(const QString& plistName) override;
    Result<void, ServiceError> registerDaemon(const QString& plistName) override;
    Result<void, ServiceError> unregisterDaemon(const QString& plistName) override;

private:
    Result<void, ServiceError> change(const char* op, const QString& plistName);

    SimChannel& channel_;
};

} // namespace platform
