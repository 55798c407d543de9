#pragma once

#include "platform/Result.h"
#include "platform/ServiceManagement.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <functional>
#include <optional>

#include <sys/types.h>

namespace sim {

// The process that asked for a registration, as the kernel told the simulator.
struct RegisteringPeer {
    uid_t uid = 0;
    QString executablePath;
    QByteArray executableSha256; // the raw 32-byte digest of the executable's contents
};

// The simulated Mac's launch-daemon registry for the one daemon the app's bundle carries, with
// the approval the user gives in Login Items. Registering records the registering executable
// (path, digest, user) in a record file the daemon reads to decide whom it serves:
//   {"uid": <int>, "executable": <absolute path>, "sha256": <64 lower-case hex digits>}
// written whole (AtomicFile, 0600), and removed on unregistering.
// Status: not registered → register → requires approval, or enabled when the user has already
// approved; approve → enabled; deny → requires approval; unregister → not registered. While
// registered, only the same executable path may register again (a new digest: an update). Approval is
// the user's switch and outlives unregistering. Other property-list names are not found.
// Not thread-safe; the simulator's main thread.
class DaemonRegistry {
public:
    using LogSink = std::function<void(const QString&)>;

    // The simulator's own error codes (the framework's codes are not modelled).
    static constexpr std::int64_t kErrorPlistNotFound = 108;
    static constexpr std::int64_t kErrorRecordNotWritten = 1;
    static constexpr std::int64_t kErrorRegisteredByAnother = 2;

    struct Options {
        QString plistName;
        QString recordPath;
        LogSink log;
        // After every change of status() for the daemon.
        std::function<void(platform::DaemonStatus)> statusChanged;
    };

    // Removes a record left by an earlier simulator: a registration lives as long as its simulator.
    explicit DaemonRegistry(Options options);

    platform::DaemonStatus status(const QString& plistName) const;
    platform::Result<platform::DaemonStatus, platform::ServiceError> registerDaemon(const QString& plistName,
                                                                                    const RegisteringPeer& peer);
    platform::Result<platform::DaemonStatus, platform::ServiceError> unregisterDaemon(const QString& plistName);
    // The user's answer; false for another property list than the daemon's.
    bool approve(const QString& plistName);
    bool deny(const QString& plistName);

    // What `ambrel-sim helper status` shows: {"plist", "status", "statusName", "approved",
    // "executable"?, "uid"?, "sha256"?, "helperPid"?}.
    QJsonObject describe() const;
    const QString& plistName() const { return options_.plistName; }
    const QString& recordPath() const { return options_.recordPath; }
    platform::DaemonStatus daemonStatus() const;
    // The running instance, for describe(): set by whoever starts it.
    void setRunningPid(std::optional<qint64> pid) { runningPid_ = pid; }

private:
    void notifyIfChanged(platform::DaemonStatus before) const;
    void log(const QString& line) const;

    Options options_;
    std::optional<RegisteringPeer> registered_;
    bool approved_ = false;
    std::optional<qint64> runningPid_;
};

} // namespace sim
