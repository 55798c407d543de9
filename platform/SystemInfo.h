#pragma once

#include <QtCore/QString>

#include <cstdint>
#include <optional>

#include <cstddef>

namespace platform {

struct OperatingSystemVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;
};

// Facts about the running system: the OS version and kernel values read by name.
// Thread-safe; callable from any thread.
class SystemInfo {
public:
    virtual ~SystemInfo() = default;

    virtual OperatingSystemVersion operatingSystemVersion() const = 0;
    // Human-readable, e.g. "Version 15.2 (Build 24C101)".
    virtual QString operatingSystemVersionString() const = 0;
    // The system's Low Power Mode, read now.
    virtual bool isLowPowerModeEnabled() const = 0;
    // sysctlbyname: with buffer == nullptr, stores the value's size (text values
    // include their terminating zero) in *size; otherwise copies at most *size
    // bytes into buffer and stores the count copied. False when the name is unknown.
    virtual bool sysctlByName(const char* name, char* buffer, std::size_t* size) const = 0;
    // The Mac's processor: Apple silicon, or Intel.
    virtual bool isAppleSilicon() const { return true; }
    // The computer's name as the user sees it (NSHost's localizedName); empty when unknown.
    virtual QString localizedHostName() const { return {}; }
};

// When the system started (kern.boottime's seconds), in seconds since 1970; none when unreadable or not positive.
// Asks the system: off the main thread where that waits.
std::optional<std::int64_t> bootTimeSeconds(const SystemInfo& system);

// Fixed Mac-like answers, for processes that have no simulated Mac to ask.
class FixedSystemInfo final : public SystemInfo {
public:
    FixedSystemInfo(OperatingSystemVersion version = {15, 2, 0}, QString model = QStringLiteral("Mac15,6"));

    OperatingSystemVersion operatingSystemVersion() const override;
    QString operatingSystemVersionString() const override;
    bool isLowPowerModeEnabled() const override { return false; }
    bool sysctlByName(const char* name, char* buffer, std::size_t* size) const override;
    // The processor the build was made for (platform::build::kAppleSiliconVariant).
    bool isAppleSilicon() const override;

private:
    OperatingSystemVersion version_;
    QByteArray model_;
};

} // namespace platform
