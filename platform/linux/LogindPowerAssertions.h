#pragma once

#include "platform/PowerAssertions.h"
#include "platform/Result.h"

#include <QtCore/QString>
#include <QtDBus/QDBusConnection>

#include <functional>
#include <map>

namespace platform {

// Power assertions as systemd-logind's inhibitor locks: Inhibit(s what, s who, s why, s mode) of
// org.freedesktop.login1.Manager at /org/freedesktop/login1 on the system bus answers a file descriptor, and the lock
// holds while that descriptor is open, so a process that ends drops its locks as a Mac drops a dead process's
// assertions. PreventUserIdleSystemSleep is the "idle" lock ("Ambrel" as who, the assertion's name as why) in "block"
// mode; other types are refused. Main thread only; Inhibit is a short blocking call, bounded by
// kCallTimeoutMilliseconds.
class LogindPowerAssertions final : public PowerAssertions {
public:
    static constexpr const char* kService = "org.freedesktop.login1";
    static constexpr const char* kObjectPath = "/org/freedesktop/login1";
    static constexpr const char* kInterface = "org.freedesktop.login1.Manager";
    static constexpr const char* kMethod = "Inhibit";
    static constexpr const char* kWho = "Ambrel";
    static constexpr const char* kMode = "block";
    static constexpr int kCallTimeoutMilliseconds = 2'000;

    struct InhibitRequest {
        QString what;
        QString who;
        QString why;
        QString mode;
    };
    // Takes one lock: the open descriptor that holds it (the caller owns it from then on), or the reason it failed.
    using Inhibitor = std::function<Result<int, QString>(const InhibitRequest& request)>;
    using LogSink = std::function<void(const QString&)>;

    // Asks logind over bus (a disconnected one fails every creation as unavailable).
    explicit LogindPowerAssertions(QDBusConnection bus = QDBusConnection::systemBus(), LogSink log = {});
    // Takes locks through inhibit (tests: no bus needed).
    LogindPowerAssertions(Inhibitor inhibit, LogSink log);
    // Closes every descriptor still held.
    ~LogindPowerAssertions() override;
    LogindPowerAssertions(const LogindPowerAssertions&) = delete;
    LogindPowerAssertions& operator=(const LogindPowerAssertions&) = delete;

    // The logind lock a type maps to ("idle"), or empty for a type with none.
    static QString inhibitWhat(const QString& type);

    // Interface: PowerAssertions
    Result<PowerAssertionId, PowerAssertionError> create(const QString& type, const QString& name) override;
    bool release(PowerAssertionId id) override;

private:
    Inhibitor inhibit_;
    LogSink log_;
    std::map<PowerAssertionId, int> held_; // identifier → the descriptor that holds its lock
    PowerAssertionId nextId_ = 1;
};

} // namespace platform
