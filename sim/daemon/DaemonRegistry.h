#pragma once

#include "platform/Result.h"
#include "platform/Scheduler.h"
#include "platform/ServiceManagement.h"
#include "platform/XpcPeer.h"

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
    // The image that digest was read from, recorded so the daemon trusts the digest for that image
    // without reading it again.
    platform::XpcImageKey image;
};

// How the daemon launchd starts answers its clients: as it should; wedged (launchd accepts the
// connection but no daemon ever answers on it); stale (an older helper that reports the protocol
// before the current one).
enum class HelperBehaviour { healthy, wedged, stale };
QString helperBehaviourName(HelperBehaviour behaviour);
std::optional<HelperBehaviour> helperBehaviourNamed(const QString& name);

// The simulated Mac's launch-daemon registry for the one daemon the app's bundle carries, with
// the approval the user gives in Login Items. Registering records the registering executable
// (path, digest, user) in a record file the daemon reads to decide whom it serves:
//   {"uid": <int>, "executable": <absolute path>, "sha256": <64 lower-case hex digits>,
//    "image": {"device", "inode", "size", "modifiedNs"}} (decimal strings: an inode may not fit a double)
// written whole (AtomicFile, 0600), and removed on unregistering.
// Status: not registered → register → requires approval, or enabled when the user has already
// approved; approve → enabled; deny → requires approval; unregister → not registered. While
// registered, only the same executable path may register again (a new digest: an update). Approval is
// the user's switch and outlives unregistering. Other property-list names are not found.
//
// The faults a test can switch on, each shown by describe() under "faults" (see SimProtocol.h for the
// requests): the next COUNT registrations refused with a code and text; every unregistration taking
// effect only N s later (the status stays as it was meanwhile, and a registration in between cancels
// it); a not-found episode (status 3 until the next registration that succeeds); an unknown raw status
// value, reported until the next successful registration or until cleared. The helper's behaviour is
// kept here too, for describe(); launchd's stand-in acts on it through behaviourChanged.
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
        // The clock of lingering unregistrations; without it none can be switched on.
        platform::Scheduler* scheduler = nullptr;
        // After every change of behaviour().
        std::function<void(HelperBehaviour)> behaviourChanged = {};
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
    // "executable"?, "uid"?, "sha256"?, "helperPid"?, "behaviour", "faults"}.
    QJsonObject describe() const;
    const QString& plistName() const { return options_.plistName; }
    const QString& recordPath() const { return options_.recordPath; }
    platform::DaemonStatus daemonStatus() const;
    // The running instance, for describe(): set by whoever starts it.
    void setRunningPid(std::optional<qint64> pid) { runningPid_ = pid; }

    // Faults. count ≥ 1; description not empty.
    platform::Result<void, QString> refuseRegistrations(std::int64_t code, const QString& description, int count);
    // 0 switches lingering off; a lingering unregistration already under way keeps its time.
    platform::Result<void, QString> setUnregisterLinger(platform::Duration linger);
    void beginNotFoundEpisode();
    // A value outside 0…3 (negative values are the client's own "could not ask"); none clears it.
    platform::Result<void, QString> reportRawStatus(std::optional<std::int64_t> raw);
    void setBehaviour(HelperBehaviour behaviour);
    HelperBehaviour behaviour() const { return behaviour_; }

private:
    struct Refusal {
        std::int64_t code = 0;
        QString description;
        int remaining = 0;
    };

    void finishUnregister();
    void notifyIfChanged(platform::DaemonStatus before) const;
    void log(const QString& line) const;

    Options options_;
    std::optional<RegisteringPeer> registered_;
    bool approved_ = false;
    std::optional<qint64> runningPid_;
    HelperBehaviour behaviour_ = HelperBehaviour::healthy;
    std::optional<Refusal> refusal_;
    platform::Duration linger_{0};
    platform::TimerHandle pendingUnregister_;
    bool notFoundEpisode_ = false;
    std::optional<std::int64_t> reportedRawStatus_;
};

// The fault and behaviour requests of SimProtocol.h (daemon.behaviour, daemon.refuseRegister, daemon.linger,
// daemon.notFound, daemon.reportStatus).
bool isDaemonFaultRequest(const QString& op);
// Applies one of them and answers with describe(); a malformed argument is an error naming it.
platform::Result<QJsonObject, QString> handleDaemonFaultRequest(DaemonRegistry& registry, const QString& op,
                                                                const QJsonObject& arguments);

} // namespace sim
