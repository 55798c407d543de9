#pragma once

#include "platform/SystemInfo.h"

#include <QtCore/QByteArray>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

// System facts set by the test. Text values given to setSysctlText() are stored
// with their terminating zero, as the kernel returns them. Answers "hw.model" and
// "kern.osversion" from the start; "kern.boottime" only once setBootTime() was called.
// Thread-safe.
class FakeSystemInfo final : public platform::SystemInfo {
public:
    FakeSystemInfo()
    {
        setSysctlText("hw.model", "Mac15,6");
        setOsBuild("24C101");
    }

    void setVersion(platform::OperatingSystemVersion version, QString versionString = {})
    {
        std::lock_guard lock(mutex_);
        version_ = version;
        versionString_ = versionString.isEmpty()
                             ? QStringLiteral("Version %1.%2 (Build 24C101)").arg(version.major).arg(version.minor)
                             : std::move(versionString);
    }
    void setLowPowerMode(bool enabled)
    {
        std::lock_guard lock(mutex_);
        lowPowerMode_ = enabled;
    }
    void setSysctlText(const std::string& name, const QByteArray& text)
    {
        QByteArray withZero = text;
        withZero.append('\0');
        setSysctlBytes(name, withZero);
    }
    void setSysctlBytes(const std::string& name, QByteArray bytes)
    {
        std::lock_guard lock(mutex_);
        sysctl_[name] = std::move(bytes);
    }
    // "kern.osversion", e.g. "25A5279m" for a beta.
    void setOsBuild(const QByteArray& build) { setSysctlText("kern.osversion", build); }
    // "kern.boottime" as the kernel gives it: a 16-byte struct timeval (8-byte seconds, 4-byte microseconds,
    // 4 bytes of padding), host byte order.
    void setBootTime(std::int64_t seconds, std::int32_t microseconds = 0)
    {
        QByteArray timeval(16, '\0');
        std::memcpy(timeval.data(), &seconds, sizeof seconds);
        std::memcpy(timeval.data() + 8, &microseconds, sizeof microseconds);
        setSysctlBytes("kern.boottime", timeval);
    }
    void removeSysctl(const std::string& name)
    {
        std::lock_guard lock(mutex_);
        sysctl_.erase(name);
    }

    // Interface: platform::SystemInfo
    platform::OperatingSystemVersion operatingSystemVersion() const override
    {
        std::lock_guard lock(mutex_);
        return version_;
    }
    QString operatingSystemVersionString() const override
    {
        std::lock_guard lock(mutex_);
        return versionString_;
    }
    bool isLowPowerModeEnabled() const override
    {
        std::lock_guard lock(mutex_);
        return lowPowerMode_;
    }
    bool sysctlByName(const char* name, char* buffer, std::size_t* size) const override
    {
        std::lock_guard lock(mutex_);
        const auto it = sysctl_.find(name);
        if (it == sysctl_.end() || !size) return false;
        const auto available = static_cast<std::size_t>(it->second.size());
        if (!buffer) {
            *size = available;
            return true;
        }
        const std::size_t count = std::min(*size, available);
        std::memcpy(buffer, it->second.constData(), count);
        *size = count;
        return true;
    }

private:
    mutable std::mutex mutex_;
    platform::OperatingSystemVersion version_{15, 2, 0};
    QString versionString_ = QStringLiteral("Version 15.2 (Build 24C101)");
    bool lowPowerMode_ = false;
    std::map<std::string, QByteArray, std::less<>> sysctl_;
};
