#pragma once

#include "platform/LoginItem.h"
#include "platform/sim/SimChannel.h"
// kSimServiceUnreachable and kSimServiceMalformedReply, shared with the daemon registrations
#include "platform/sim/SimServiceManagement.h"

#include <QtCore/QJsonValue>

#include <optional>

namespace platform {

// The domain of the errors of our own, for exchanges with the simulator that went wrong on the way.
inline constexpr const char* kSimLoginItemErrorDomain = "AmbrelSimulatorErrorDomain";

// {"status": <int>} as a status, any raw number kept; nothing for anything else.
std::optional<LoginItemStatus> toLoginItemStatus(const QJsonValue& reply);
// The reply of loginItem.register / loginItem.unregister: {"status"} is success, {"errorCode", "errorDomain",
// "errorDescription"} the framework's refusal; anything else is malformed (a negative code of our own).
Result<void, LoginItemError> toLoginItemResult(const QJsonValue& reply);

// The main application's login item on the simulated Mac (the loginItem.* requests of SimProtocol.h), one
// synchronous request per call, from any thread but the running main one. A lost simulator reads as notFound, and a
// change that could not be asked as an error with a negative code.
class SimLoginItem final : public LoginItem {
public:
    // channel must outlive this object.
    explicit SimLoginItem(SimChannel& channel) : channel_(channel) {}

    // Interface: LoginItem
    LoginItemStatus status() override;
    Result<void, LoginItemError> registerItem() override;
    Result<void, LoginItemError> unregisterItem() override;

private:
    Result<void, LoginItemError> change(const char* op);

    SimChannel& channel_;
};

} // namespace platform
