#pragma once

#include "platform/SystemInfo.h"
#include "platform/sim/SimChannel.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>

#include <cstdint>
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
// kept (they do not change while a process runs). Low Power Mode is a local property, as the process information's
// is on a Mac: the first read asks "system.info", and from then on the simulator's "powerStateChanged" events keep it
// current; after a reattachment (events may have been lost) the next read asks again.
// Unknown reads as version 0.0.0, an empty version string, Low Power Mode off and Apple silicon.
class SimSystemInfo final : public SystemInfo {
public:
    // Subscribes to the channel at once, until destroyed. The channel outlives this object.
    explicit SimSystemInfo(SimChannel& channel);
    ~SimSystemInfo() override;

    // Interface: SystemInfo
    OperatingSystemVersion operatingSystemVersion() const override;
    QString operatingSystemVersionString() const override;
    bool isLowPowerModeEnabled() const override;
    bool sysctlByName(const char* name, char* buffer, std::size_t* size) const override;
    bool isAppleSilicon() const override;
    QString localizedHostName() const override;

private:
    // Asks "system.info" (without holding the lock, so events are not held up meanwhile) and keeps what it may.
    std::optional<SystemInfoReply> ask() const;
    std::optional<SystemInfoReply> versionInfo() const;
    void onEvent(const QString& event, const QJsonObject& fields);

    SimChannel& channel_;
    mutable std::mutex mutex_;
    mutable std::optional<SystemInfoReply> version_;
    // As last asked or announced; nullopt: ask at the next read.
    mutable std::optional<bool> lowPowerMode_;
    // Moves with every event that touches lowPowerMode_, so an answer asked before it does not overwrite it.
    std::uint64_t lowPowerModeEvents_ = 0;
    // Last, so it goes first: no event runs once the members it uses are gone.
    SimSubscription subscription_;
};

} // namespace platform
