#pragma once

#include "platform/Result.h"
#include "platform/Value.h"

#include <QtCore/QString>

#include <cstdint>
#include <optional>

// The helper's protocol, declared once for the helper (helper/) and its clients (charging/, the CLI).
// On the wire a call is a method number and an array of typed values; see README.md beside this file.
namespace helperproto {

inline constexpr const char* kServiceName = "io.tarnwick.ambrel.helper";
inline constexpr const char* kDaemonPlistName = "io.tarnwick.ambrel.helper.plist";
inline constexpr std::int64_t kProtocolVersion = 7;
inline constexpr const char* kHelperVersion = "1.4.0";

// The nine calls, numbered as on the wire. Argument and reply shapes:
//  1 (bool allowed) → (bool success, string|null message)      2 () → (bool allowed, string|null message)
//  3 (bool on) → (bool success, string|null message)            4 (string keys) → (string report)
//  5 (string key, int value) → (bool success, string|null)      6 (int limit) → (bool success, string|null)
//  7 (int upper, int lower) → (bool success, string|null)       8 (bool on) → (bool success, string|null)
//  9 () → (int protocolVersion, string helperVersion)
// "int" is a signed 64-bit Value integer; a double or an unsigned integer is refused.
enum class Method : std::int32_t {
    setChargingAllowed = 1,
    chargingAllowed = 2,
    setBatteryDischarge = 3,
    probeSMCKeys = 4,
    writeLEDKey = 5,
    setFirmwareChargeLimit = 6,
    setFirmwareManagedChargeLimit = 7,
    setLowPowerMode = 8,
    helperInfo = 9,
};

struct Call {
    Method method;
    platform::Value::Array arguments;
};

// Checks the method number, the arity and the exact type of each argument. The error is a
// one-line reason for the helper's log ("setFirmwareChargeLimit: argument 1 must be an integer, got double").
platform::Result<Call, QString> validateCall(std::int32_t method, const platform::Value::Array& arguments);

// The selector's first word ("setChargingAllowed", "helperInfo", …) ↔ Method.
std::optional<Method> methodFromName(const QString& name);
QString methodName(Method method);

// The (success, message) reply of every call but probeSMCKeys and helperInfo; a missing message travels as null.
platform::Value::Array statusReply(bool success, const std::optional<QString>& message);

struct StatusReply {
    bool success = false;
    std::optional<QString> message;
    friend bool operator==(const StatusReply&, const StatusReply&) = default;
};
// Empty when the values are not (bool, string|null).
std::optional<StatusReply> decodeStatusReply(const platform::Value::Array& values);

struct HelperInfo {
    std::int64_t protocolVersion = 0;
    QString helperVersion;
    friend bool operator==(const HelperInfo&, const HelperInfo&) = default;
};
platform::Value::Array helperInfoReply(const HelperInfo& info);
// Empty when the values are not (int, string).
std::optional<HelperInfo> decodeHelperInfoReply(const platform::Value::Array& values);

// Empty when the values are not (string).
std::optional<QString> decodeProbeReply(const platform::Value::Array& values);

} // namespace helperproto
