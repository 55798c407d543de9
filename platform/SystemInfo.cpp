/*
 * Reads the boot time through any SystemInfo, and answers version, model and processor queries
 * from values fixed at construction or build time.
 */
#include "platform/SystemInfo.h"

#include "platform/BuildInfo.h"

#include <algorithm>
#include <cstring>

namespace platform {

std::optional<std::int64_t> bootTimeSeconds(const SystemInfo& system)
{
    // struct timeval: 8-byte seconds, then microseconds, in host byte order.
    char buffer[16] = {};
    std::size_t size = sizeof(buffer);
    // Size is checked after the call because sysctlByName rewrites it with the count copied; under
    // 8 bytes the seconds would be incomplete.
    if (!system.sysctlByName("kern.boottime", buffer, &size) || size < sizeof(std::int64_t)) return std::nullopt;
    std::int64_t seconds = 0;
    std::memcpy(&seconds, buffer, sizeof(seconds));
    if (seconds <= 0) return std::nullopt;
    return seconds;
}

FixedSystemInfo::FixedSystemInfo(OperatingSystemVersion version, QString model)
    : version_(version), model_(model.toUtf8())
{
}

OperatingSystemVersion FixedSystemInfo::operatingSystemVersion() const
{
    return version_;
}

QString FixedSystemInfo::operatingSystemVersionString() const
{
    return QStringLiteral("Version %1.%2").arg(version_.major).arg(version_.minor);
}

bool FixedSystemInfo::isAppleSilicon() const
{
    return build::kAppleSiliconVariant;
}

bool FixedSystemInfo::sysctlByName(const char* name, char* buffer, std::size_t* size) const
{
    if (!name || !size || std::strcmp(name, "hw.model") != 0) return false;
    // The byte array's size leaves out the terminating zero: "Mac15,6" is 7 bytes and needs 8.
    const std::size_t needed = static_cast<std::size_t>(model_.size()) + 1;
    if (!buffer) {
        *size = needed;
        return true;
    }
    const std::size_t n = std::min(*size, needed);
    std::memcpy(buffer, model_.constData(), std::min(n, static_cast<std::size_t>(model_.size())));
    // A shorter buffer gets cut text with no terminator and still succeeds: with *size 4, "Mac1"
    // is copied and 4 stored.
    if (n == needed) buffer[n - 1] = '\0';
    *size = n;
    return true;
}

} // namespace platform
