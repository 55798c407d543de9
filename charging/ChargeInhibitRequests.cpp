/*
 * Sends the charging, discharge and Low Power Mode requests to the helper and turns each reply or
 * failure into state for the host. The caller records the value it sent as last applied; a
 * successful reply stores a confirmed value beside it, and a refusal or failure clears the record
 * if it still holds that request's value. Failed releases of both kinds share one retry timer with
 * a growing delay. Low Power Mode and the release at quit guard their callbacks with a shared
 * flag, because a reply and a timer compete to run them.
 */
#include "charging/ChargeInhibitRequests.h"

#include "charging/HelperClient.h"
#include "foundation/LogManager.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>

using namespace foundation;

namespace charging {

using helperproto::Method;
using platform::Value;

namespace {

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// How the log lines write an optional Bool (as the stale-reply line shows it).
QString optionalText(const std::optional<bool>& value)
{
    if (!value) return QStringLiteral("nil");
    return QStringLiteral("Optional(%1)").arg(boolText(*value));
}

// The fallback covers a reply that could not be decoded as well as one that carries no message.
QString replyMessageOr(const std::optional<helperproto::StatusReply>& reply, const QString& fallback)
{
    return reply && reply->message ? *reply->message : fallback;
}

} // namespace

ChargeInhibitRequests::ChargeInhibitRequests(Host& host, HelperClient& helper, platform::Scheduler& scheduler,
                                             LogManager& log)
    : host_(host), helper_(helper), scheduler_(scheduler), log_(log)
{
}

// hasAppliedChargingDecision_ and the retry delay are kept on purpose of their scope: they
// describe the whole run, not one connection, so a pause confirmed after a reconnect can still
// raise its toast.
void ChargeInhibitRequests::forgetApplied()
{
    lastAppliedAllowCharging_.reset();
    lastAppliedDischarge_.reset();
    confirmedAllowCharging_.reset();
    confirmedDischarge_.reset();
}

bool ChargeInhibitRequests::sendChargingAllowed(bool allowed)
{
    return helper_.sendWatched(
        QStringLiteral("setChargingAllowed"), Method::setChargingAllowed, {Value(allowed)},
        [this, allowed](const Value::Array& values) {
            host_.noteHelperReplied();
            handleChargingAllowedReply(allowed, helperproto::decodeStatusReply(values));
        },
        [this, allowed](const HelperClient::Failure& failure) {
            // The helper may or may not have written it: the next decision sends again.
            if (lastAppliedAllowCharging_ == allowed) lastAppliedAllowCharging_.reset();
            // Cleared whatever value was confirmed before: after an unanswered write, nobody knows
            // which one is in force.
            confirmedAllowCharging_.reset();
            host_.recordXPCFailure(failure.description, failure.context);
            if (allowed) scheduleReleaseRetry();
        });
}

// Sorts a reply into refused, stale or current. Refusal is tested first, so even a late refusal of
// an older value is logged and drops the confirmation.
void ChargeInhibitRequests::handleChargingAllowedReply(bool allowed,
                                                       const std::optional<helperproto::StatusReply>& reply)
{
    if (!reply || !reply->success) {
        log_.log(QStringLiteral("ChargingService: setChargingAllowed(%1) FAILED: %2")
                     .arg(boolText(allowed), replyMessageOr(reply, QStringLiteral("?"))),
                 true);
        host_.setLastErrorMessage(replyMessageOr(reply, QStringLiteral("Helper refused the write")));
        // A refused write is not in force: send it again, and keep retrying a refused release of the inhibit.
        if (lastAppliedAllowCharging_ == allowed) lastAppliedAllowCharging_.reset();
        confirmedAllowCharging_.reset();
        if (allowed) scheduleReleaseRetry();
        return;
    }
    // If a pause is sent and then a release before the first reply, the reply to the pause arrives
    // with true as the last applied value and is ignored; otherwise it would mark charging as
    // paused again. An empty record, as after forgetApplied, makes a successful reply stale too.
    if (lastAppliedAllowCharging_ != allowed) {
        log_.log(QStringLiteral("ChargingService: ignoring stale XPC reply (allowed=%1, lastApplied=%2)")
                     .arg(boolText(allowed), optionalText(lastAppliedAllowCharging_)));
        return;
    }
    // Both values are read before the lines below overwrite them, since the toast depends on the
    // state before this reply.
    const bool wasPaused = host_.isChargingPausedByUs();
    const bool hadAppliedBefore = hasAppliedChargingDecision_;
    confirmedAllowCharging_ = allowed;
    host_.setChargingPausedByUs(!allowed);
    host_.setLastErrorMessage(std::nullopt);
    hasAppliedChargingDecision_ = true;
    if (allowed) releaseSucceeded();

    // The first successful pause after launch never raises a toast.
    if (wasPaused || allowed || !hadAppliedBefore) return;
    host_.chargingPauseConfirmed();
}

bool ChargeInhibitRequests::sendBatteryDischarge(bool on, std::function<void()> concluded)
{
    return helper_.sendWatched(
        QStringLiteral("setBatteryDischarge"), Method::setBatteryDischarge, {Value(on)},
        [this, on, concluded](const Value::Array& values) {
            host_.noteHelperReplied();
            handleDischargeReply(on, helperproto::decodeStatusReply(values));
            // Runs after the reply has been handled, so whoever waits on it finds the host and the
            // confirmed value up to date.
            if (concluded) concluded();
        },
        [this, on, concluded](const HelperClient::Failure& failure) {
            if (lastAppliedDischarge_ == on) lastAppliedDischarge_.reset();
            confirmedDischarge_.reset();
            host_.recordXPCFailure(failure.description, failure.context);
            if (!on) scheduleReleaseRetry();
            if (concluded) concluded();
        });
}

void ChargeInhibitRequests::handleDischargeReply(bool on, const std::optional<helperproto::StatusReply>& reply)
{
    if (reply && reply->success) {
        log_.log(QStringLiteral("ChargingService: discharge=%1 applied via SMC key %2")
                     .arg(boolText(on), replyMessageOr(reply, QStringLiteral("?"))));
        // Read before the host is updated, so a discharge that is sent again and succeeds again
        // does not notify a second time.
        const bool wasDischarging = host_.isDischargingByUs();
        // isDischargeConfirmed needs this and the last applied value to be true, so a late success
        // for on does not count as confirmed once off has been recorded.
        confirmedDischarge_ = on;
        host_.setDischargingByUs(on);
        if (!wasDischarging && on) host_.notify(NotificationKind::dischargeActive);
        if (!on) releaseSucceeded();
        return;
    }
    log_.log(QStringLiteral("ChargingService: discharge=%1 FAILED: %2")
                 .arg(boolText(on), replyMessageOr(reply, QStringLiteral("?"))));
    host_.setLastErrorMessage(
        replyMessageOr(reply, QStringLiteral("Discharge write failed (hardware may not support)")));
    // isDischargingByUs stays as it was: a failed release leaves the Mac on its battery until one succeeds.
    if (lastAppliedDischarge_ == on) lastAppliedDischarge_.reset();
    confirmedDischarge_.reset();
    if (!on) scheduleReleaseRetry();
}

// Failures in a row wait 5, 10, 20, 40 and then 60 s each: doubling 40 gives 80, which the cap
// cuts to 60. A failure that comes while the timer is pending changes neither the wait nor the
// next delay.
void ChargeInhibitRequests::scheduleReleaseRetry()
{
    if (releaseRetryTimer_.isActive()) return;
    const platform::Duration delay = releaseRetryDelay_;
    releaseRetryDelay_ = std::min(delay * 2, kReleaseRetryLongest);
    log_.log(QStringLiteral("ChargingService: release not confirmed — deciding again in %1s")
                 .arg(std::chrono::duration_cast<std::chrono::seconds>(delay).count()));
    // The timer sends nothing itself. It asks for a new decision, which may by then want something
    // other than the release.
    releaseRetryTimer_ = scheduler_.schedule(delay, [this] { host_.reevaluate(); });
}

// Called for a confirmed release of either kind; the next failure starts again at 5 s.
void ChargeInhibitRequests::releaseSucceeded()
{
    releaseRetryDelay_ = kReleaseRetryFirst;
    releaseRetryTimer_.cancel();
}

void ChargeInhibitRequests::setLowPowerMode(bool on, LowPowerModeCompletion completion)
{
    const QString notAvailable = QStringLiteral("Helper not available");
    if (!host_.isHelperReady() || !helper_.connection()) {
        completion(false, notAvailable);
        return;
    }
    // once is copied into the reply, failure and deadline callbacks, so the flag lives on the heap
    // where the copies share it. A plain captured bool would let each copy run the completion
    // once.
    auto fired = std::make_shared<bool>(false);
    auto once = [fired, completion = std::move(completion)](bool success, std::optional<QString> message) {
        // The flag is set before completion runs, so a call that comes back in from there does
        // nothing.
        if (std::exchange(*fired, true)) return;
        completion(success, std::move(message));
    };
    const bool sent = helper_.sendWatched(
        QStringLiteral("setLowPowerMode"), Method::setLowPowerMode, {Value(on)},
        [this, on, once](const Value::Array& values) {
            host_.noteHelperReplied();
            const auto reply = helperproto::decodeStatusReply(values);
            const bool success = reply && reply->success;
            if (success)
                log_.log(QStringLiteral("ChargingService: Low Power Mode %1 via helper")
                             .arg(on ? QStringLiteral("ON") : QStringLiteral("OFF")));
            else
                log_.log(QStringLiteral("ChargingService: Low Power Mode write via helper FAILED: %1")
                             .arg(replyMessageOr(reply, QStringLiteral("?"))),
                         true);
            once(success, reply ? reply->message : std::nullopt);
        },
        [this, once](const HelperClient::Failure& failure) {
            host_.recordXPCFailure(failure.description, failure.context);
            // A time-out is answered by the 5.5 s deadline below.
            if (!failure.timedOut) once(false, failure.description);
        });
    // Without a request there is no reply to wait for, so the caller is answered now and no
    // deadline is started.
    if (!sent) {
        once(false, notAvailable);
        return;
    }
    // Requests can overlap, so each has its own deadline handle; a single member would drop the
    // earlier timer when replaced. Spent handles are removed here to keep the list from growing. A
    // deadline that fires after the reply finds the flag set and does nothing.
    std::erase_if(lowPowerModeDeadlines_, [](const platform::TimerHandle& timer) { return !timer.isActive(); });
    lowPowerModeDeadlines_.push_back(
        scheduler_.schedule(kLowPowerModeDeadline, [once] { once(false, QStringLiteral("No reply from helper")); }));
}

// A refusal or a failure also ends the request and runs done, so the full 2 s pass only when
// nothing comes back. done runs at once if the request cannot be sent.
void ChargeInhibitRequests::releaseDischargeForQuit(std::function<void()> done)
{
    log_.log(QStringLiteral("ChargingService: quitting mid-discharge — releasing discharge"), true);
    // The helper keeps nothing once we are gone: wait (boundedly) for it to confirm the release.
    auto concluded = std::make_shared<bool>(false);
    auto releaseOver = [concluded, done = std::move(done)] {
        if (!std::exchange(*concluded, true)) done();
    };
    if (sendBatteryDischarge(false, releaseOver)) {
        quitWaitTimer_ = scheduler_.schedule(kQuitReleaseWait, [this, concluded, releaseOver] {
            // The timer is not cancelled by a reply, so without this check the log would report a
            // missing confirmation after the release was over.
            if (*concluded) return;
            log_.log(QStringLiteral("ChargingService: discharge release not confirmed within 2s — quitting anyway"),
                     true);
            releaseOver();
        });
    } else {
        releaseOver();
    }
}

} // namespace charging
