#pragma once

#include "platform/Result.h"

#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <cstdint>
#include <optional>

namespace sim {

// The main application's login item as ServiceManagement keeps it (SMAppService.mainApp): a raw status and whether
// the framework refuses changes. Registering enables the item, unless it waits for the user's approval, which only
// the user (a setting) takes back; unregistering leaves it not registered. Logs nothing; not thread-safe (the
// machine's callers serialise).
class LoginItemModel {
public:
    static constexpr std::int64_t kNotRegistered = 0;
    static constexpr std::int64_t kEnabled = 1;
    static constexpr std::int64_t kRequiresApproval = 2;
    static constexpr std::int64_t kNotFound = 3;
    // The framework's refusal while registerFails is set (kSMErrorInternalFailure's "Operation not permitted").
    static constexpr std::int64_t kRefusalCode = 1;
    static constexpr const char* kErrorDomain = "SMAppServiceErrorDomain";
    static constexpr const char* kRefusalDescription = "Operation not permitted";

    struct Refusal {
        std::int64_t code = kRefusalCode;
        QString domain;
        QString description;
    };

    std::int64_t status() const { return status_; }
    void setStatus(std::int64_t raw) { status_ = raw; }
    bool registerFails() const { return registerFails_; }
    void setRegisterFails(bool fails) { registerFails_ = fails; }

    platform::Result<void, Refusal> registerItem();
    platform::Result<void, Refusal> unregisterItem();

    // "notRegistered", "enabled", "requiresApproval", "notFound", or the raw number as text.
    static QString statusName(std::int64_t raw);
    // The inverse of statusName; also takes a decimal number. Nothing for any other text.
    static std::optional<std::int64_t> statusFromName(const QString& name);

    // {"status": <name>, "rawStatus", "registerFails", "registrations", "unregistrations"}
    QJsonObject toJson() const;

private:
    static Refusal refusal();

    std::int64_t status_ = kNotRegistered;
    bool registerFails_ = false;
    int registrations_ = 0;
    int unregistrations_ = 0;
};

} // namespace sim
