#pragma once

#include "charging/ChargingTypes.h"
#include "charging/HelperClient.h"
#include "foundation/LogSnagService.h"
#include "helper/protocol/AmbrelHelperProtocol.h"
#include "platform/Scheduler.h"
#include "platform/SerialQueue.h"
#include "platform/ServiceManagement.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

namespace foundation {
class LogManager;
} // namespace foundation

namespace platform {
class UserDefaults;
class XpcConnection;
} // namespace platform

namespace charging {

// What raised a wedge; the text travels in the unreachable event.
enum class HelperWedgeTrigger { xpcSilent, registerRefused, outsideApplications };
QString rawValue(HelperWedgeTrigger trigger);

// The helper's health as the charging service sees it: the protocol-version check (a stale helper is replaced
// once), the record of failed exchanges (3 strikes over at least 30 s of silence start one silent reinstall per
// run, a second time the restart banner), refused registrations (explained, or escalated to a reinstall), the
// wedge streak kept across launches in "chargingHelperWedgeStreak" with its two events, and the dead-helper
// probe that runs while helperNeedsRestart is true (15 s, doubling to 300 s; a reply heals in place).
//
// A plain class owned by the charging service; main thread only. The status read of a probe tick and of a
// wedge report run on the service's system queue and hop back. Times are the scheduler's now(). host, client,
// services, queue, scheduler, log and defaults must outlive it; its timers and posted tasks do nothing once it
// is gone.
class HelperHealth {
public:
    // What the self-healing needs of the charging service.
    class Host {
    public:
        virtual ~Host() = default;
        virtual ChargingHelperStatus helperStatus() const = 0;
        virtual void setHelperStatus(const ChargingHelperStatus& status) = 0;
        virtual bool helperNeedsRestart() const = 0;
        // Publishes the flag; its change must reach helperNeedsRestartDidChange().
        virtual void setHelperNeedsRestart(bool value) = 0;
        virtual std::optional<QString> currentErrorMessage() const = 0;
        virtual void setLastErrorMessage(std::optional<QString> message) = 0;
        virtual void setHelperProtocolVersion(std::optional<std::int64_t> version) = 0;
        virtual void setRegisterFailureGuidance(std::optional<QString> guidance) = 0;
        // Drops the helper connection and forgets every applied state.
        virtual void resetHelperConnection() = 0;
        virtual void refreshHelperStatus() = 0;
        virtual void reevaluate() = 0;
        virtual void probeCapabilities() = 0;
        // helperInfo on the shared connection, unwatched; false when there is no connection.
        virtual bool sendHelperInfo(std::function<void(const helperproto::HelperInfo&)> onReply) = 0;
        virtual bool isReinstallingHelper() const = 0;
        virtual std::optional<QDateTime> lastSystemWakeAt() const = 0;
        // The reinstall sequence; done runs when it has ended (at once when one is already running).
        virtual void reinstallHelperSequenced(std::function<void()> done) = 0;
        virtual void reportHelperUnreachable(const foundation::LogSnagService::HelperUnreachable& report) = 0;
        virtual void reportHelperRecovered(int wedgedSessions, const QString& healedBy,
                                           std::optional<double> unreachableFor) = 0;
    };

    struct Dependencies {
        platform::Scheduler& scheduler;
        foundation::LogManager& log;
        platform::UserDefaults& defaults; // the standard domain
        platform::ServiceManagement& services;
        platform::SerialQueue& systemQueue;
        HelperClient& client; // for the shared watchdog map
        HelperClient::ConnectionFactory makeConnection;
        QString bundlePath; // where the application runs from
        QString homePath;   // the user's home folder, written "~" in reports
    };

    static constexpr int kMaxConsecutiveXPCFailures = 3;
    static constexpr platform::Duration kSilenceBeforeReinstall{30'000};
    static constexpr platform::Duration kPostReinstallGrace{20'000};
    static constexpr platform::Duration kStaleReplyWindow{3000};
    static constexpr platform::Duration kRecheckAfterReplacement{1000};
    static constexpr platform::Duration kRetryAfterXPCFailure{1000};
    static constexpr platform::Duration kFirstProbeDelay{15'000};
    static constexpr platform::Duration kLongestProbeDelay{300'000};
    static constexpr int kRestartTextStreak = 2;
    static constexpr std::int64_t kExpectedProtocol = 7;

    HelperHealth(Host& host, Dependencies dependencies);
    HelperHealth(const HelperHealth&) = delete;
    HelperHealth& operator=(const HelperHealth&) = delete;
    ~HelperHealth();

    // Asks the running helper for its protocol version until a reply has verified it.
    void verifyHelperVersion();
    // Any answer of the helper, success or refusal.
    void noteHelperReplied();
    // A failed exchange: label is the request's ("setChargingAllowed", … or "… (reply timeout)").
    void recordXPCFailure(const QString& description, const QString& label);
    // A refused registration: explained, or (allowEscalation, no sequence running) a sequenced reinstall.
    void handleRegisterFailure(bool allowEscalation);
    // Forgets the unreachable state and checks the helper afresh.
    void probeHelperAgain(const QString& reason, bool resetAutoReinstall);
    // The user's reinstall: credited as "user-reinstall"; returns at once.
    void reinstallHelper();
    // The registration went from requiresApproval to running.
    void noteApprovalSettled();
    // The end of a reinstall sequence: the grace, a fresh version check and a clean failure record.
    void noteReinstallEnded();
    // Uninstall: the version is asked again after the next registration.
    void forgetVerifiedVersion() { helperVersionVerified_ = false; }
    // Runs the dead-helper probe exactly while the flag is true.
    void helperNeedsRestartDidChange(bool needsRestart);

    // The main bundle's path with the home folder written "~".
    QString displayBundlePath() const;
    bool helperVersionVerified() const { return helperVersionVerified_; }
    int consecutiveXPCFailures() const { return consecutiveXPCFailures_; }
    std::optional<QString> pendingRecoveryCause() const { return pendingRecoveryCause_; }
    bool didCountWedgeThisSession() const { return didCountWedgeThisSession_; }
    int wedgeStreak() const;
    bool isProbeArmed() const { return probeTimer_.isActive(); }
    platform::Duration probeInterval() const { return probeInterval_; }

private:
    void handleHelperInfo(const helperproto::HelperInfo& info);
    void replaceStaleHelper();
    void scheduleRetryAfterXPCFailure();
    void recordHelperWedge(HelperWedgeTrigger trigger);
    bool runsFromApplications() const;
    QString bannerAfterSilentReinstall() const;
    void runReinstallLater();

    void scheduleDeadHelperProbe();
    void stopDeadHelperProbe();
    void backgroundProbe();
    void finishBackgroundProbe(platform::DaemonStatus raw);
    void probeHelperDirectly();
    void dropProbeConnection();

    double secondsSince(const QDateTime& then) const;
    bool within(const std::optional<QDateTime>& then, platform::Duration span) const;
    platform::Task guarded(std::function<void()> task) const;
    void log(const QString& message, bool flush = false);

    Host& host_;
    Dependencies deps_;
    const QDateTime sessionStartedAt_;

    bool helperVersionVerified_ = false;
    bool didAttemptHelperReregister_ = false;
    std::optional<QDateTime> lastHelperReinstallAt_;
    int consecutiveXPCFailures_ = 0;
    std::optional<QDateTime> xpcFailureStreakStartedAt_;
    bool didAttemptAutoReinstall_ = false;
    bool reinstallStarting_ = false; // posted, not yet running
    bool didCountWedgeThisSession_ = false;
    bool didLogWedgeToLogSnag_ = false;
    std::optional<QDateTime> lastWedgeAt_;
    std::optional<QString> pendingRecoveryCause_;

    platform::TimerHandle retryTimer_;
    platform::TimerHandle recheckTimer_;
    platform::TimerHandle probeTimer_;
    platform::Duration probeInterval_ = kFirstProbeDelay;
    std::unique_ptr<platform::XpcConnection> probeConnection_;

    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace charging
