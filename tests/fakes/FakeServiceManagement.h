/*
 * Stands in for the system's daemon registration with one status shared by all plist names: a name
 * is recorded, never used to pick a daemon. Registering and unregistering move that status and
 * status() reads it back, so a test can follow a whole register, approve, unregister sequence. An
 * error set beforehand makes the matching call fail without touching the status.
 */
#pragma once

#include "platform/ServiceManagement.h"

#include <map>
#include <optional>

// Launch daemons whose state the test sets. A successful register moves the daemon to registerLeadsTo
// (requiresApproval unless the test says otherwise); a refused one leaves it as it was. Counts every call.
class FakeServiceManagement final : public platform::ServiceManagement {
public:
    void setStatus(platform::DaemonStatus status) { status_ = status; }
    // The cast lets a test supply a number that matches no named status.
    void setRawStatus(std::int64_t raw) { status_ = static_cast<platform::DaemonStatus>(raw); }
    void setRegisterLeadsTo(platform::DaemonStatus status) { registerLeadsTo_ = status; }
    // The error is kept, so every later registerDaemon() fails until succeedRegister() clears it.
    void failRegister(platform::ServiceError error) { registerError_ = std::move(error); }
    void failUnregister(platform::ServiceError error) { unregisterError_ = std::move(error); }
    void succeedRegister() { registerError_.reset(); }

    int statusCalls() const { return statusCalls_; }
    int registerCalls() const { return registerCalls_; }
    int unregisterCalls() const { return unregisterCalls_; }
    const QString& lastPlistName() const { return lastPlistName_; }

    // Interface: platform::ServiceManagement
    platform::DaemonStatus status(const QString& plistName) override
    {
        ++statusCalls_;
        lastPlistName_ = plistName;
        return status_;
    }
    platform::Result<void, platform::ServiceError> registerDaemon(const QString& plistName) override
    {
        // Counted before the refusal check, so a failed attempt followed by a good one gives 2.
        ++registerCalls_;
        lastPlistName_ = plistName;
        if (registerError_) return platform::Result<void, platform::ServiceError>::failure(*registerError_);
        status_ = registerLeadsTo_;
        return platform::Result<void, platform::ServiceError>::success();
    }
    platform::Result<void, platform::ServiceError> unregisterDaemon(const QString& plistName) override
    {
        ++unregisterCalls_;
        lastPlistName_ = plistName;
        if (unregisterError_) return platform::Result<void, platform::ServiceError>::failure(*unregisterError_);
        // registerLeadsTo_ is left alone, so registering again ends in the same state as before.
        status_ = platform::DaemonStatus::notRegistered;
        return platform::Result<void, platform::ServiceError>::success();
    }

private:
    platform::DaemonStatus status_ = platform::DaemonStatus::notRegistered;
    platform::DaemonStatus registerLeadsTo_ = platform::DaemonStatus::requiresApproval;
    std::optional<platform::ServiceError> registerError_;
    std::optional<platform::ServiceError> unregisterError_;
    QString lastPlistName_;
    int statusCalls_ = 0;
    int registerCalls_ = 0;
    int unregisterCalls_ = 0;
};
