/*
 * Turns the current charging inputs into a firmware limit or band and sends it to the helper only
 * when it differs from the value last handed over. A value passes through two stages: applied once
 * the helper client accepts the request, confirmed once a successful reply arrives. Replies come
 * later and may belong to a value that has since been replaced, so each callback carries its own
 * value and touches the applied or confirmed state only if that value is still current.
 */
#include "charging/FirmwareLimitModes.h"

#include "charging/HelperClient.h"
#include "foundation/LogManager.h"

using namespace foundation;

namespace charging {

using platform::Value;

namespace {

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Covers both a reply that could not be decoded and one without a message.
QString messageOr(const std::optional<helperproto::StatusReply>& reply, const QString& fallback)
{
    return reply && reply->message ? *reply->message : fallback;
}

} // namespace

FirmwareLimitModes::FirmwareLimitModes(Host& host, HelperClient& helper, LogManager& log)
    : host_(host), helper_(helper), log_(log)
{
}

// A reply still on its way after this finds no applied value to match, so it can neither confirm
// nor reset anything.
void FirmwareLimitModes::forgetApplied()
{
    lastAppliedLimit_.reset();
    lastAppliedBand_.reset();
    confirmedLimit_.reset();
    confirmedBand_.reset();
}

void FirmwareLimitModes::applyFirmwareLimitDecision()
{
    const rules::Inputs in = host_.chargingInputs();
    const std::int64_t target = rules::firmwareLimitTarget(in);
    // An empty optional differs from every target, so the first decision sends, as does the first
    // one after a reset. The send comes second in the condition: an unchanged target sends
    // nothing, and a request that could not be handed over leaves lastAppliedLimit_ alone, so the
    // next decision tries again.
    if (lastAppliedLimit_ != target && sendFirmwareChargeLimit(target)) {
        log_.log(QStringLiteral("ChargingService: firmware limit decision → BCLM=%1 (manage=%2 limit=%3 override=%4)")
                     .arg(target)
                     .arg(boolText(in.manageEnabled))
                     .arg(in.limitPercent)
                     .arg(boolText(in.chargeLimitOverrideActive)));
        lastAppliedLimit_ = target;
    }
    // Runs on every decision, also when nothing had to be sent.
    host_.releaseSleepAssertion();
}

void FirmwareLimitModes::applyFirmwareManagedDecision()
{
    const rules::Inputs in = host_.chargingInputs();
    const rules::Band band = rules::firmwareManagedBand(in);
    // The band counts as one value: a change of either edge sends both again.
    if (lastAppliedBand_ != band && sendFirmwareManagedLimit(band.upper, band.lower)) {
        log_.log(QStringLiteral("ChargingService: firmware-managed decision → band %1...%2 (manage=%3 limit=%4 "
                                "sailing=%5/%6 override=%7)")
                     .arg(band.lower)
                     .arg(band.upper)
                     .arg(boolText(in.manageEnabled))
                     .arg(in.limitPercent)
                     .arg(boolText(in.sailingModeEnabled))
                     .arg(in.sailingThresholdPercent)
                     .arg(boolText(in.chargeLimitOverrideActive)));
        lastAppliedBand_ = band;
    }
    host_.releaseSleepAssertion();
}

bool FirmwareLimitModes::sendFirmwareChargeLimit(std::int64_t limit)
{
    const QString label = QStringLiteral("setFirmwareChargeLimit");
    return helper_.sendWatched(
        label, helperproto::Method::setFirmwareChargeLimit, {Value(static_cast<long long>(limit))},
        [this, limit](const Value::Array& values) {
            host_.noteHelperReplied();
            const auto reply = helperproto::decodeStatusReply(values);
            // A reply that cannot be decoded counts as a refusal and takes the failure path below.
            if (reply && reply->success) {
                log_.log(QStringLiteral("ChargingService: firmware limit applied via SMC key %1 = %2")
                             .arg(messageOr(reply, QStringLiteral("BCLM")))
                             .arg(limit));
                // If 80 was sent and then 100, the late reply for 80 finds 100 applied and
                // confirms nothing; 100 waits for its own reply.
                if (lastAppliedLimit_ == limit) confirmedLimit_ = limit;
                host_.setLastErrorMessage(std::nullopt);
                // In this mode the firmware stops the charging, so no pause counts as ours.
                host_.setChargingPausedByUs(false);
                return;
            }
            log_.log(QStringLiteral("ChargingService: firmware limit write FAILED: %1")
                         .arg(messageOr(reply, QStringLiteral("?"))),
                     true);
            host_.setLastErrorMessage(messageOr(reply, QStringLiteral("Firmware limit write failed")));
            // Only a refusal of the current value makes the next decision send again. A late
            // refusal of 80 leaves a newer 100 in place.
            if (lastAppliedLimit_ == limit) {
                lastAppliedLimit_.reset();
                confirmedLimit_.reset();
            }
        },
        [this, limit](const HelperClient::Failure& failure) {
            // The helper may or may not have written it: send again on the next decision.
            if (lastAppliedLimit_ == limit) {
                lastAppliedLimit_.reset();
                confirmedLimit_.reset();
            }
            // Takes the place of noteHelperReplied(), because no reply arrived in time.
            host_.recordXPCFailure(failure.description, failure.context);
        });
}

bool FirmwareLimitModes::sendFirmwareManagedLimit(std::int64_t upper, std::int64_t lower)
{
    // Upper comes first here and in the request below, although the log prints lower...upper.
    // Swapping the two would send an inverted band.
    const rules::Band band{upper, lower};
    return helper_.sendWatched(
        QStringLiteral("setFirmwareManagedChargeLimit"), helperproto::Method::setFirmwareManagedChargeLimit,
        {Value(static_cast<long long>(upper)), Value(static_cast<long long>(lower))},
        [this, band](const Value::Array& values) {
            host_.noteHelperReplied();
            const auto reply = helperproto::decodeStatusReply(values);
            if (reply && reply->success) {
                log_.log(QStringLiteral("ChargingService: firmware-managed limit applied (%1)")
                             .arg(messageOr(reply, QStringLiteral("?"))));
                // The callback holds its own copy of the band, so the reply is matched against
                // what was sent and not against newer settings.
                if (lastAppliedBand_ == band) confirmedBand_ = band;
                host_.setLastErrorMessage(std::nullopt);
                host_.setChargingPausedByUs(false);
                return;
            }
            log_.log(QStringLiteral("ChargingService: firmware-managed limit write FAILED: %1")
                         .arg(messageOr(reply, QStringLiteral("?"))),
                     true);
            // The user sees a full sentence when the helper gave no message, while the log line
            // above shows only "?".
            host_.setLastErrorMessage(messageOr(reply, QStringLiteral("Firmware-managed limit write failed")));
            if (lastAppliedBand_ == band) {
                lastAppliedBand_.reset();
                confirmedBand_.reset();
            }
        },
        [this, band](const HelperClient::Failure& failure) {
            // After a time-out it is unknown whether the band was written, so it is forgotten and
            // the next decision sends it again, unless a newer band has already replaced it.
            if (lastAppliedBand_ == band) {
                lastAppliedBand_.reset();
                confirmedBand_.reset();
            }
            host_.recordXPCFailure(failure.description, failure.context);
        });
}

} // namespace charging
