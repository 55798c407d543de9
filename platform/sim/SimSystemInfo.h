#pragma once

#include "platform/SystemInfo.h"
#include "platform/sim/SimChannel.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonValue>

#include <mutex>
#include <optional>

namespace platform {

struct SystemInfoReply {
    OperatingSystemVersion version;
    QString versionString;
    bool lowPowerMode = false;
    bool appleSilicon = true;
    QString hostName;
};

// The reply of "system.info": the three version numbers (non-negative integers)
// are required; a missing version string reads as "", a missing mode as off, a missing processor as Apple silicon,
// a missing host name as "".
std::optional<SystemInfoReply> toSystemInfoReply(const QJsonValue& reply);
// The reply of "system.sysctl": the value's bytes, or nullopt for an unknown name.
std::optional<QByteArray> toSysctlValue(const QJsonValue& reply);

// System facts of the simulated Mac. Thread-safe. The OS version, the processor and the host name are asked once and
// kept (they do not change while a process runs); Low Power Mode is asked at each call.
// Unknown reads as version 0.0.0, an empty version string, Low Power Mode off and Apple silicon.
class SimSystemInfo final : public SystemInfo {
public:
    explicit SimSystemInfo(SimChannel& channel) : channel_(channel) {}

    // Interface: SystemInfo
    OperatingSystemVersion operatingSystemVersion() const override;
    QString operatingSystemVersionString() const override;
    bool isLowPowerModeEnabled() const override;
    bool sysctlByName(const char* name, char* buffer, std::size_t* size) const override;
    bool isAppleSilicon() const override;
    QString localizedHostName() const override;

private:
    std::optional<SystemInfoReply> info() const;
    std::optional<SystemInfoReply> versionInfo() const;

    SimChannel& channel_;
    mutable std::mutex mutex_;
    mutable std::optional<SystemInfoReply> version_;
};

} // namespace platform
