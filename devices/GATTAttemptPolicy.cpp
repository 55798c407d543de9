/*
 * Decides when a Bluetooth peripheral may be tried for a battery reading, and how long it is left
 * alone after trouble. attempt claims a peripheral once gate passes it, and the on... methods then
 * report what happened, adding or lifting rejections and timed cooldowns kept by identifier. The
 * current time is passed in, so results depend only on the calls made. A claim lasts until a
 * connect, a failure, a matching time-out or a reset ends it. The gatt functions build the log
 * lines for these outcomes but do not write them.
 */
#include "devices/GATTAttemptPolicy.h"

#include "platform/LogEscaping.h"

#include <algorithm>

namespace devices {

namespace {

// A cooldown ending exactly now is already over. Expired entries stay in the map and simply stop
// blocking, so having an entry does not mean being blocked.
bool inForce(const std::map<QUuid, QDateTime>& ends, const QUuid& identifier, const QDateTime& now)
{
    const auto end = ends.find(identifier);
    return end != ends.end() && end->second > now;
}

// Returns a copy, so the caller can erase the entry and still use the value, as onDisconnected
// does.
template <typename Map> std::optional<typename Map::mapped_type> entry(const Map& map, const QUuid& identifier)
{
    const auto found = map.find(identifier);
    return found == map.end() ? std::nullopt : std::optional<typename Map::mapped_type>(found->second);
}

// min(base × 2^(n−1), ceiling), without overflowing for long runs.
int doubling(int n, int base, int ceiling)
{
    qint64 value = base;
    // Stops once the ceiling is reached, so a long run costs few steps and cannot overflow. With n
    // 4, base 10 and ceiling 60 the value goes 20, 40, 80 and the result is 60; n of 1 or less
    // gives the base.
    for (int i = 1; i < n && value < ceiling; ++i)
        value *= 2;
    return static_cast<int>(std::min<qint64>(value, ceiling));
}

} // namespace

// Changes nothing, and the order of the tests decides which reason is reported when several apply.
GATTAttemptPolicy::Gate GATTAttemptPolicy::gate(const Candidate& candidate, const QDateTime& now) const
{
    const QUuid& id = candidate.identifier;
    if (candidate.hasLiveSession) return Gate::liveSession;
    if (pending_.count(id)) return Gate::pending;
    if (candidate.isConnectingOrConnected) return Gate::connectingOrConnected;
    if (inForce(noBatteryCooldownUntil_, id, now)) return Gate::noBatteryCooldown;
    if (inForce(flapCooldownUntil_, id, now)) return Gate::flapCooldown;
    if (inForce(timeoutCooldownUntil_, id, now)) return Gate::timeoutCooldown;
    // A rejection holds back unknown peripherals only; a known one is stopped by the cooldowns but
    // not by this set.
    if (rejected_.count(id) && !candidate.isKnown) return Gate::rejected;
    return Gate::pass;
}

// A refused candidate leaves no trace. A passed one becomes pending, and until that is cleared
// gate refuses it a second attempt.
GATTAttemptPolicy::Attempt GATTAttemptPolicy::attempt(const Candidate& candidate, const QDateTime& now)
{
    const Gate result = gate(candidate, now);
    if (result != Gate::pass) return {result, 0};
    pending_.insert(candidate.identifier);
    // Numbers start at 1 for each peripheral and are never reset, so 0 can stand for a refusal and
    // an old number never matches a newer attempt.
    const int number = ++connectAttempt_[candidate.identifier];
    return {Gate::pass, number};
}

GATTAttemptPolicy::Timeout GATTAttemptPolicy::onConnectTimeout(const QUuid& identifier, int attemptNumber, bool isKnown,
                                                               const QDateTime& now)
{
    if (!pending_.count(identifier)) return {};
    // Ignores a timer left over from an earlier attempt. If attempt 1 failed and attempt 2 is
    // pending, the timer for 1 arrives with 1 against 2 and must not end the newer attempt.
    if (entry(connectAttempt_, identifier).value_or(0) != attemptNumber) return {};
    pending_.erase(identifier);
    Timeout timeout;
    timeout.acted = true;
    // An unknown peripheral gets a rejection on top of the cooldown, so it stays blocked after the
    // cooldown runs out, until the rejection is lifted or it becomes known.
    if (!isKnown) {
        rejected_.insert(identifier);
        timeout.rejected = true;
    }
    timeout.strike = ++consecutiveTimeouts_[identifier];
    timeout.backoffSeconds = timeoutBackoffSeconds(timeout.strike);
    timeoutCooldownUntil_[identifier] = now.addSecs(timeout.backoffSeconds);
    return timeout;
}

// Only ever shortens a wait. With 300 seconds left and a ceiling of 60, the end moves to 60
// seconds from now and the cut reports 300 to 60; with 40 left nothing changes and nullopt comes
// back. The strike count stays, so the next time-out still backs off further.
std::optional<GATTAttemptPolicy::BackoffCut>
GATTAttemptPolicy::capTimeoutBackoff(const QUuid& identifier, int ceilingSeconds, const QDateTime& now)
{
    const auto end = timeoutCooldownUntil_.find(identifier);
    if (end == timeoutCooldownUntil_.end()) return std::nullopt;
    const QDateTime capped = now.addSecs(ceilingSeconds);
    if (end->second <= capped) return std::nullopt;
    // Measured before the end is overwritten on the next line, or the old remaining time would be
    // lost.
    const BackoffCut cut{now.msecsTo(end->second) / 1000, ceilingSeconds};
    end->second = capped;
    return cut;
}

// A connection wipes the time-out history and starts a new session. The flap count is kept, since
// only a reading shows that the link is of use, and so repeated short links add up.
void GATTAttemptPolicy::onConnected(const QUuid& identifier, const QDateTime& now)
{
    pending_.erase(identifier);
    consecutiveTimeouts_.erase(identifier);
    timeoutCooldownUntil_.erase(identifier);
    connectedAt_[identifier] = now;
    readBatteryThisSession_.erase(identifier);
}

// Sets no cooldown and adds no strike: a known peripheral can be tried again at once, an unknown
// one is rejected. Returns whether it was rejected.
bool GATTAttemptPolicy::onConnectFailed(const QUuid& identifier, bool isKnown)
{
    pending_.erase(identifier);
    if (isKnown) return false;
    rejected_.insert(identifier);
    return true;
}

// Sorts the end of a link into three cases, tested in this order: one without a battery service, a
// flap, and an ordinary end. Only the last can lift a rejection.
GATTAttemptPolicy::Disconnect GATTAttemptPolicy::onDisconnected(const QUuid& identifier, bool isKnown,
                                                                bool hasRequestedStart, const QDateTime& now)
{
    Disconnect result;
    const auto connectedAt = entry(connectedAt_, identifier);
    // The session's facts are used up here, so a second report for the same link finds no connect
    // time and cannot count as another flap.
    connectedAt_.erase(identifier);
    if (connectedAt) result.sessionSeconds = static_cast<double>(connectedAt->msecsTo(now)) / 1000.0;
    result.gaveReading = readBatteryThisSession_.erase(identifier) > 0;
    // onNoBatteryService has already set the rejection or cooldown for this link. Returning here
    // keeps a short link from also counting as a flap and leaves that rejection in place.
    if (noBatteryServiceIDs_.erase(identifier) > 0) {
        result.wasNoBatteryServiceLink = true;
        return result;
    }
    // A flap needs a known connect time, no reading and a session shorter than kFlapSeconds. One
    // reading is enough to make even a very short session an ordinary one.
    if (connectedAt && !result.gaveReading && result.sessionSeconds < kFlapSeconds) {
        Flap flap;
        flap.count = ++flapCount_[identifier];
        flap.sessionSeconds = result.sessionSeconds;
        flap.backoffSeconds = flapBackoffSeconds(flap.count, isKnown);
        flapCooldownUntil_[identifier] = now.addSecs(flap.backoffSeconds);
        result.flap = flap;
        return result;
    }
    // Without a connect time there was no session, whatever value came in (a pending connect cancelled and its cancel
    // reported late): that must not undo the rejection its time-out set.
    if (hasRequestedStart && connectedAt) result.clearedRejection = rejected_.erase(identifier) > 0;
    return result;
}

void GATTAttemptPolicy::onServiceDiscoveryFailed(const QUuid& identifier)
{
    rejected_.insert(identifier);
}

// The peripheral no longer needs the special place among those that a manual refresh covers
// without their being known.
void GATTAttemptPolicy::onBatteryServiceFound(const QUuid& identifier)
{
    lockedMobileCandidates_.erase(identifier);
}

// Unknown peripherals that are neither phone nor tablet are rejected outright. Known ones get a
// timed cooldown. An unknown phone or tablet gets the cooldown too, and is remembered so that
// onManualRefresh can lift it although it is not yet known.
gatt::NoBatteryServiceOutcome GATTAttemptPolicy::onNoBatteryService(const QUuid& identifier, bool wasKnown,
                                                                    bool isPhoneOrTablet, const QDateTime& now)
{
    // Marks the link for onDisconnected, which removes the mark when the link ends.
    noBatteryServiceIDs_.insert(identifier);
    if (!wasKnown && !isPhoneOrTablet) {
        rejected_.insert(identifier);
        return gatt::NoBatteryServiceOutcome::skipping;
    }
    noBatteryCooldownUntil_[identifier] = now.addSecs(gatt::kNoBatteryCooldownSeconds);
    if (wasKnown) return gatt::NoBatteryServiceOutcome::cooldown;
    lockedMobileCandidates_.insert(identifier);
    return gatt::NoBatteryServiceOutcome::cooldownFirstRead;
}

// A reading proves the peripheral useful: the next flap counts from 1 again, and the end of this
// session will not be a flap.
void GATTAttemptPolicy::onBatteryReading(const QUuid& identifier)
{
    noBatteryCooldownUntil_.erase(identifier);
    readBatteryThisSession_.insert(identifier);
    flapCount_.erase(identifier);
    flapCooldownUntil_.erase(identifier);
}

// Lifts rejections and time-out cooldowns for all peripherals, not just one. Strikes stay, so a
// peripheral on strike 3 that times out again gets the longer wait of strike 4. Flap and
// no-battery cooldowns are left running.
int GATTAttemptPolicy::onClassicConnectNudge()
{
    rejected_.clear();
    // Taken before the clear, which would leave a size of 0.
    const int lifted = static_cast<int>(timeoutCooldownUntil_.size());
    timeoutCooldownUntil_.clear();
    return lifted;
}

// Covers the known peripherals and the remembered phones and tablets, each once even if in both
// sets. Unlike the nudge it also forgets the strikes, so the next time-out starts at the base
// wait, but it leaves rejections alone.
GATTAttemptPolicy::ManualRefresh GATTAttemptPolicy::onManualRefresh(const std::set<QUuid>& known)
{
    std::set<QUuid> concerned = known;
    concerned.insert(lockedMobileCandidates_.begin(), lockedMobileCandidates_.end());
    ManualRefresh refresh;
    refresh.peripherals = static_cast<int>(concerned.size());
    for (const QUuid& id : concerned) {
        // Each erase returns 0 or 1, so one peripheral can add up to 3 to the count.
        refresh.liftedCooldowns += static_cast<int>(noBatteryCooldownUntil_.erase(id) + flapCooldownUntil_.erase(id) +
                                                    timeoutCooldownUntil_.erase(id));
        consecutiveTimeouts_.erase(id);
    }
    return refresh;
}

// With pending_ empty, timers still running for old attempts have no effect in onConnectTimeout.
void GATTAttemptPolicy::onBluetoothUnauthorized()
{
    pending_.clear();
    rejected_.clear();
}

// Forgets open sessions as well, so a disconnect reported afterwards has no connect time and is
// not taken for a flap. Time-out and no-battery cooldowns survive.
void GATTAttemptPolicy::onBluetoothPoweredOff()
{
    onBluetoothUnauthorized();
    connectedAt_.clear();
    readBatteryThisSession_.clear();
    flapCount_.clear();
    flapCooldownUntil_.clear();
}

// Cooldowns, strikes and flap counts are kept, so stopping and starting again does not shorten a
// wait.
void GATTAttemptPolicy::onStopped()
{
    pending_.clear();
    rejected_.clear();
    lockedMobileCandidates_.clear();
}

int GATTAttemptPolicy::consecutiveTimeouts(const QUuid& identifier) const
{
    return entry(consecutiveTimeouts_, identifier).value_or(0);
}

int GATTAttemptPolicy::flapCount(const QUuid& identifier) const
{
    return entry(flapCount_, identifier).value_or(0);
}

// The end may already lie in the past; compare it with the current time before treating it as a
// block.
std::optional<QDateTime> GATTAttemptPolicy::timeoutCooldownUntil(const QUuid& identifier) const
{
    return entry(timeoutCooldownUntil_, identifier);
}

std::optional<QDateTime> GATTAttemptPolicy::flapCooldownUntil(const QUuid& identifier) const
{
    return entry(flapCooldownUntil_, identifier);
}

std::optional<QDateTime> GATTAttemptPolicy::noBatteryCooldownUntil(const QUuid& identifier) const
{
    return entry(noBatteryCooldownUntil_, identifier);
}

int GATTAttemptPolicy::timeoutBackoffSeconds(int strike)
{
    return doubling(strike, kTimeoutBackoffBaseSeconds, kTimeoutBackoffMaxSeconds);
}

int GATTAttemptPolicy::flapBackoffSeconds(int flap, bool isKnown)
{
    // Known and unconfirmed peripherals start from the same base wait and differ only in the
    // ceiling.
    return doubling(flap, kFlapBackoffBaseSeconds,
                    isKnown ? kFlapBackoffMaxKnownSeconds : kFlapBackoffMaxUnconfirmedSeconds);
}

namespace gatt {

namespace {

// Names come from the devices, so they are escaped before they go into a log line.
QString nameForLog(const std::optional<QString>& name)
{
    return name ? platform::escapedForLog(*name) : QStringLiteral("?");
}

const QString kSource = QStringLiteral("GATTBatterySource: ");

} // namespace

QString attemptLine(const QString& reason, const std::optional<QString>& name, const QUuid& identifier)
{
    // Keeps the first eight hex digits: an identifier starting 12ab34cd appears as [12AB34CD...].
    const QString prefix = identifier.toString(QUuid::WithoutBraces).toUpper().left(8);
    return kSource + reason + QStringLiteral(" '") + nameForLog(name) + QStringLiteral("' [") + prefix +
           QStringLiteral("...]");
}

QString timeoutLine(const QString& reason, const std::optional<QString>& name, int strike, int backoffSeconds)
{
    // arg is applied to the last literal alone, not to the joined text, so a %1 inside a device
    // name is printed as it is and not replaced by the strike.
    return kSource + reason + QStringLiteral(" connection timeout for '") + nameForLog(name) +
           QStringLiteral("' (strike %1, backing off %2s)").arg(strike).arg(backoffSeconds);
}

QString backoffCutLine(const std::optional<QString>& name, qint64 fromSeconds, int toSeconds)
{
    return kSource + QLatin1Char('\'') + nameForLog(name) +
           QStringLiteral("' is system-connected — timeout backoff cut from %1s to %2s")
               .arg(fromSeconds)
               .arg(toSeconds);
}

QString connectedLine(bool wasKnown, const std::optional<QString>& name)
{
    return kSource + QStringLiteral("✅ ") + (wasKnown ? QStringLiteral("reconnected") : QStringLiteral("connected")) +
           QStringLiteral(" to '") + nameForLog(name) + QLatin1Char('\'');
}

// The closing words follow the choice in onConnectFailed, so isKnown must be the value that was
// passed there.
QString connectFailedLine(const std::optional<QString>& name, const std::optional<QString>& error, bool isKnown)
{
    return kSource + QStringLiteral("Connection attempt failed for '") + nameForLog(name) + QStringLiteral("' (") +
           (error ? platform::escapedForLog(*error) : QStringLiteral("unknown")) + QStringLiteral(") — ") +
           (isKnown ? QStringLiteral("will retry next tick") : QStringLiteral("blacklisted"));
}

QString disconnectedLine(const std::optional<QString>& name, const std::optional<QString>& error)
{
    return kSource + QLatin1Char('\'') + nameForLog(name) + QStringLiteral("' disconnected (") +
           (error ? platform::escapedForLog(*error) : QStringLiteral("clean")) + QLatin1Char(')');
}

// The name is joined outside the format string, where a percent sign in it would be read as a
// conversion.
QString flapLine(const std::optional<QString>& name, const GATTAttemptPolicy::Flap& flap)
{
    // asprintf formats in the C locale: always a "." before the decimal.
    return kSource + QLatin1Char('\'') + nameForLog(name) +
           QString::asprintf("' flapping (%d×, dropped after %.1fs before any reading) — backing off %ds", flap.count,
                             flap.sessionSeconds, flap.backoffSeconds);
}

QString nudgeLine(const std::optional<QString>& deviceName)
{
    return kSource + QStringLiteral("classic-BT connect nudge (") + nameForLog(deviceName) +
           QStringLiteral(") — immediate tick");
}

QString nudgeLiftedLine(int liftedBackoffs)
{
    return kSource + QStringLiteral("connect nudge lifted timeout backoff for %1 peripheral(s)").arg(liftedBackoffs);
}

QString manualRefreshLine(const GATTAttemptPolicy::ManualRefresh& refresh)
{
    return kSource + QStringLiteral("manual refresh — lifted %1 cooldown(s) across %2 peripheral(s)")
                         .arg(refresh.liftedCooldowns)
                         .arg(refresh.peripherals);
}

} // namespace gatt

} // namespace devices
