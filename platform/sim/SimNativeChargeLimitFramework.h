#pragma once

#include "platform/NativeChargeLimitFramework.h"
#include "platform/sim/SimChannel.h"

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>

namespace platform {

// The PowerUI framework of the simulated Mac: each call is one synchronous "powerui.*" request (bounded by the
// channel's timeout). When the simulator cannot be reached or answers something unexpected, the call reads as
// the framework being absent: no library, no class, no method, nil, 0 and NO, without an error.
class SimNativeChargeLimitFramework final : public NativeChargeLimitFramework {
public:
    explicit SimNativeChargeLimitFramework(SimChannel& channel) : channel_(channel) {}

    // Interface: NativeChargeLimitFramework
    bool load(const QString& libraryPath) override;
    ClassLookup lookUpClass(const QString& className) override;
    std::optional<Method> instanceMethod(const QString& selector) override;
    bool hasClassMethod(const QString& selector) override;
    ObjectResult alloc() override;
    ObjectResult initWithClientName(ObjectRef allocated, const QString& clientName) override;
    bool hasImplementation(ObjectRef object, const QString& selector) override;
    bool isMCLSupported(ObjectRef object) override;
    Value availableChargeLimits(ObjectRef object, std::optional<Error>& error) override;
    std::uint64_t isMCLCurrentlyEnabled(ObjectRef object, std::optional<Error>& error) override;
    std::uint8_t getMCLLimit(ObjectRef object, std::optional<Error>& error) override;
    bool setMCLLimit(ObjectRef object, std::uint8_t limit, std::optional<Error>& error) override;
    bool callReturningBool(ObjectRef object, const QString& selector, std::optional<Error>& error) override;

private:
    std::optional<QJsonValue> request(const char* op, const QJsonObject& arguments = {});
    // The result of "powerui.invoke", with the error it set.
    Value invoke(ObjectRef object, const QString& selector, std::optional<Error>& error, QJsonObject extra = {});

    SimChannel& channel_;
};

// The reply of "powerui.alloc" and "powerui.init"; nil for anything malformed.
NativeChargeLimitFramework::ObjectResult toObjectResult(const QJsonValue& reply);

} // namespace platform
