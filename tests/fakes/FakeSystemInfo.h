#pragma once

#include "platform/SystemInfo.h"

#include <QtCore/QByteArray>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

// System facts set by the test. Text values given to setSysctlText() are stored
// with their terminating zero, as the kernel returns them. Thread-safe.
class FakeSystemInfo final : public platform::SystemInfo {
public:
    FakeSystemInfo() { setSysctlText("hw.model", "Mac15,6"); }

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
