#pragma once

#include "devices/GATTValues.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <map>
#include <optional>
#include <set>

namespace devices {

// Per-peripheral connection bookkeeping of the GATT source: the attempt gate, the 10 s time-out with its strikes and
// doubling back-off, rejections of unconfirmed peripherals, flapping links, the no-Battery-Service cooldown and the
// events that forgive them. A value type of pure operations on explicit times: the caller owns the radio, the
// sessions, the known set, the timers and the log, and does what each result tells it.
//
// "Known" is a peripheral whose Battery Service was confirmed at least once; any other is unconfirmed. A cooldown or
// back-off is in force while its end lies strictly after now.
class GATTAttemptPolicy {
public:
    static constexpr int kConnectTimeoutSeconds = 10;
    static constexpr int kTimeoutBackoffBaseSeconds = 60;
    static constexpr int kTimeoutBackoffMaxSeconds = 3600;
    // The ceiling the tick passes for peripherals the system itself has connected.
    static constexpr int kSystemConnectedCeilingSeconds = 60;
    // A link that ends sooner than this after its connect, without a reading, is a flap.
    static constexpr double kFlapSeconds = 5.0;
    static constexpr int kFlapBackoffBaseSeconds = 30;
    static constexpr int kFlapBackoffMaxKnownSeconds = 120;
    static constexpr int kFlapBackoffMaxUnconfirmedSeconds = 600;

    // What the gate knows of one candidate besides this bookkeeping.
    struct Candidate {
        QUuid identifier;
        // The source has a live session for it.
        bool hasLiveSession = false;
        // The peripheral reports connecting or connected.
        bool isConnectingOrConnected = false;
        bool isKnown = false;
    };

    // The gate's rules in their order; the first that applies holds the candidate back.
    enum class Gate {
        pass,
        liveSession,
        pending,
        connectingOrConnected,
        noBatteryCooldown,
        flapCooldown,
        timeoutCooldown,
        rejected,
    };

    struct Attempt {
        Gate gate = Gate::pass;
        // Only when the gate passed: the attempt's number, which its time-out must bring back.
        int number = 0;
    };

    struct Timeout {
        // False when the attempt is no longer pending or a later attempt runs: nothing changed, nothing to do.
        bool acted = false;
        // The peripheral was unconfirmed and is now rejected.
        bool rejected = false;
        int strike = 0;
        int backoffSeconds = 0;
    };

    struct BackoffCut {
        // Whole seconds from now to the old end.
        qint64 fromSeconds = 0;
        int toSeconds = 0;
    };

    struct Flap {
        int count = 0;
        double sessionSeconds = 0;
        int backoffSeconds = 0;
    };

    struct Disconnect {
        // Seconds since the connect; 0 without one.
        double sessionSeconds = 0;
        // A Battery Level reading arrived during the session.
        bool gaveReading = false;
        // The session showed no Battery Service and was ended by the source: no flap, no forgiveness.
        bool wasNoBatteryServiceLink = false;
        std::optional<Flap> flap;
        // An earlier rejection was lifted.
        bool clearedRejection = false;
    };

    struct ManualRefresh {
        int liftedCooldowns = 0;
        int peripherals = 0;
    };

    // The gate, without changing anything.
    Gate gate(const Candidate& candidate, const QDateTime& now) const;
    // The gate; when it passes, the peripheral becomes pending under a new attempt number. The caller then logs
    // attemptLine, connects and schedules onConnectTimeout 10 s later with the number.
    Attempt attempt(const Candidate& candidate, const QDateTime& now);

    // The 10 s time-out of attempt `attemptNumber`. When acted, the caller cancels the connection (when powered on)
    // and logs timeoutLine.
    Timeout onConnectTimeout(const QUuid& identifier, int attemptNumber, bool isKnown, const QDateTime& now);
    // Shortens a time-out back-off that ends later than now + ceiling to now + ceiling; the strikes stay. The cut,
    // for backoffCutLine, when there was one.
    std::optional<BackoffCut> capTimeoutBackoff(const QUuid& identifier, int ceilingSeconds, const QDateTime& now);

    // Any connect the manager reports: forgives all strikes and starts the session clock. The caller also marks the
    // system link seen now and logs connectedLine.
    void onConnected(const QUuid& identifier, const QDateTime& now);
    // The attempt ended without a link. True when the peripheral is now rejected (unconfirmed): "blacklisted".
    bool onConnectFailed(const QUuid& identifier, bool isKnown);
    // The link ended. A rejection is lifted only after a real session while the source is requested: a connect time
    // and no flap; never after a cancelled pending connect.
    Disconnect onDisconnected(const QUuid& identifier, bool isKnown, bool hasRequestedStart, const QDateTime& now);

    // Service discovery failed or gave no service list: rejected.
    void onServiceDiscoveryFailed(const QUuid& identifier);
    // A Battery Service was found: the session opens and the peripheral stops waiting for a first read.
    void onBatteryServiceFound(const QUuid& identifier);
    // No Battery Service. `wasKnown` before this visit; `isPhoneOrTablet` from isPhoneOrTabletName. The caller
    // cancels the connection and logs noBatteryServiceLine with the outcome.
    gatt::NoBatteryServiceOutcome onNoBatteryService(const QUuid& identifier, bool wasKnown, bool isPhoneOrTablet,
                                                     const QDateTime& now);
    // A Battery Level reading, with or without a session: clears the no-Battery-Service cooldown and the flapping.
    void onBatteryReading(const QUuid& identifier);

    // A classic-Bluetooth device connected (the caller checked the source runs and is powered on): every rejection
    // and every time-out back-off is lifted; strikes stay. The number of back-offs lifted, for nudgeLiftedLine when
    // not 0.
    int onClassicConnectNudge();
    // The user's refresh: the three cooldowns and the strikes of the known and the waiting peripherals are lifted.
    ManualRefresh onManualRefresh(const std::set<QUuid>& known);

    // Bluetooth unauthorized: pending attempts and rejections are forgotten.
    void onBluetoothUnauthorized();
    // Bluetooth powered off: as unauthorized, plus the session clocks, the readings and the flapping.
    void onBluetoothPoweredOff();
    // stop(): pending attempts, rejections and the phones waiting for a first read are forgotten; the rest stays.
    void onStopped();

    // Phones and tablets never read whose Battery Service was missing, retried by every tick.
    const std::set<QUuid>& lockedMobileCandidates() const { return lockedMobileCandidates_; }
    bool isPending(const QUuid& identifier) const { return pending_.count(identifier) > 0; }
    bool isRejected(const QUuid& identifier) const { return rejected_.count(identifier) > 0; }
    int consecutiveTimeouts(const QUuid& identifier) const;
    int flapCount(const QUuid& identifier) const;
    // The end of each cooldown, when set (in force or not).
    std::optional<QDateTime> timeoutCooldownUntil(const QUuid& identifier) const;
    std::optional<QDateTime> flapCooldownUntil(const QUuid& identifier) const;
    std::optional<QDateTime> noBatteryCooldownUntil(const QUuid& identifier) const;

    // min(60 × 2^(strike−1), 3600) and min(30 × 2^(flap−1), ceiling).
    static int timeoutBackoffSeconds(int strike);
    static int flapBackoffSeconds(int flap, bool isKnown);

    bool operator==(const GATTAttemptPolicy&) const = default;

private:
    std::set<QUuid> pending_;
    std::map<QUuid, int> connectAttempt_;
    std::map<QUuid, int> consecutiveTimeouts_;
    std::map<QUuid, QDateTime> timeoutCooldownUntil_;
    std::set<QUuid> rejected_;
    std::map<QUuid, QDateTime> noBatteryCooldownUntil_;
    std::map<QUuid, int> flapCount_;
    std::map<QUuid, QDateTime> flapCooldownUntil_;
    std::map<QUuid, QDateTime> connectedAt_;
    std::set<QUuid> readBatteryThisSession_;
    std::set<QUuid> noBatteryServiceIDs_;
    std::set<QUuid> lockedMobileCandidates_;
};

// Log lines of the connection control. Names as the peripheral or classic device gives them now; none prints as
// "?". Outside texts (names, error descriptions) are escaped for the log.
namespace gatt {

// "known-reconnect", "first-read retry", "system-connected" or "discovered-paired".
QString attemptLine(const QString& reason, const std::optional<QString>& name, const QUuid& identifier);
QString timeoutLine(const QString& reason, const std::optional<QString>& name, int strike, int backoffSeconds);
QString backoffCutLine(const std::optional<QString>& name, qint64 fromSeconds, int toSeconds);
QString connectedLine(bool wasKnown, const std::optional<QString>& name);
// error: the localized description, none for "unknown".
QString connectFailedLine(const std::optional<QString>& name, const std::optional<QString>& error, bool isKnown);
// error: none for a clean disconnect.
QString disconnectedLine(const std::optional<QString>& name, const std::optional<QString>& error);
QString flapLine(const std::optional<QString>& name, const GATTAttemptPolicy::Flap& flap);
QString nudgeLine(const std::optional<QString>& deviceName);
QString nudgeLiftedLine(int liftedBackoffs);
QString manualRefreshLine(const GATTAttemptPolicy::ManualRefresh& refresh);

} // namespace gatt

} // namespace devices
