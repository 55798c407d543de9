/*
 * Each decision pass enters through update(), which reads fresh facts from the host, lets
 * valueFor() choose a value and hands it to the helper through write(). The reply comes back later
 * and only feeds the refusal count. lastApplied_ ties the passes together: while it is set the app
 * counts the light as its own, which decides whether a value is sent again, handed back or
 * replaced at quit. The developer tools use the same helper but leave lastApplied_ and the refusal
 * count alone. Callbacks that touch the object first check a weak reference to lifetime_.
 */
#include "charging/CableLight.h"

#include "charging/HelperClient.h"
#include "foundation/Localized.h"
#include "foundation/LogManager.h"
#include "helper/protocol/AmbrelHelperProtocol.h"

#include <QtCore/QStringList>

using namespace foundation;

namespace charging {

using helperproto::Method;
using platform::Value;

namespace {

QString messageOr(const std::optional<QString>& message)
{
    return message.value_or(QStringLiteral("?"));
}

} // namespace

CableLight::CableLight(Host& host, HelperClient& helper, platform::Scheduler& scheduler, LogManager& log)
    : host_(host), helper_(helper), scheduler_(scheduler), log_(log)
{
}

// The weak pointer expires when lifetime_ is destroyed with the object. Tasks capture a bare this,
// so the check has to come before anything else in them runs.
std::function<void()> CableLight::guarded(std::function<void()> task)
{
    return [alive = std::weak_ptr<int>(lifetime_), task = std::move(task)] {
        if (alive.lock()) task();
    };
}

// The order of the tests is the priority. With a limit of 80, a battery at 85 gives 1 while we
// discharge, 4 while paused for heat and 2 otherwise. At exactly 80 it gives 2, at 79 it gives 4.
std::optional<std::uint8_t> CableLight::valueFor(const Facts& facts, bool plugged)
{
    if (!facts.manageEnabled || !facts.cableLEDEnabled || !plugged || !facts.supported) return std::nullopt;
    if (facts.isDischargingByUs) return kDischarging;
    if (facts.isHeatPausedByUs) return kCharging;
    return facts.percent >= facts.effectiveLimit ? kAtLimit : kCharging;
}

void CableLight::update(bool plugged)
{
    const std::optional<Facts> facts = host_.lightFacts();
    // Without facts nothing is decided: the timer and lastApplied_ stay as they are for the next
    // pass.
    if (!facts) return;
    if (const std::optional<std::uint8_t> value = valueFor(*facts, plugged)) {
        // Recorded only once handed to the helper: a light decided before the helper runs is written when it does.
        if (lastApplied_ != value && write(*value)) lastApplied_ = value;
        // The timer follows the chosen value, not the outcome of the write. With 1 or 2 it runs
        // even when nothing could be sent, so its ticks try again between passes.
        if (*value == kCharging)
            reassertTimer_.cancel();
        else
            startReassertTimer();
        return;
    }
    reassertTimer_.cancel();
    // Never driven, or already handed back: writing now would touch a light that is not ours.
    if (!lastApplied_) return;
    // Hand the light back in its charging colour; with no cable attached there is nothing to light.
    if (facts->isCharging) write(kCharging);
    // Makes the hand-back a single event: later passes without a value return at the test above.
    lastApplied_.reset();
}

void CableLight::beginQuit()
{
    reassertTimer_.cancel();
}

// The quit value is chosen from the charge alone, without valueFor(): at 85 with a limit of 80 it
// is 2, even if a discharge or a heat pause was showing 1 or 4. Clearing lastApplied_ makes a
// second call answer false.
bool CableLight::writeQuitValue()
{
    if (!lastApplied_) return false;
    const std::optional<Facts> facts = host_.lightFacts();
    if (!facts) return false;
    reassertTimer_.cancel();
    write(facts->percent >= facts->effectiveLimit ? kAtLimit : kCharging);
    lastApplied_.reset();
    return true;
}

// True means handed over, not accepted: the helper's verdict arrives in the reply. Missing facts
// do not block the write, only facts that say the light is unsupported.
bool CableLight::write(std::uint8_t value)
{
    const std::optional<Facts> facts = host_.lightFacts();
    if (facts && !facts->supported) return false;
    // Without a connection nothing is sent: the next pass tries again, and the re-assertion keeps writing 1 and 2.
    return helper_.sendUnwatched(
        Method::writeLEDKey, {Value(QString::fromLatin1(kKey)), Value(static_cast<long long>(value))},
        [this, value, alive = std::weak_ptr<int>(lifetime_)](const Value::Array& values) {
            if (!alive.lock()) return;
            // A reply that cannot be decoded counts as a refusal without a message, which the log
            // shows as "?".
            const auto reply = helperproto::decodeStatusReply(values);
            if (reply && reply->success)
                writeSucceeded();
            else
                writeFailed(value, reply ? reply->message : std::nullopt);
        },
        // An XPC error is the connection's business (it is dropped and the light written again).
        [](platform::XpcError) {});
}

void CableLight::writeSucceeded()
{
    // Only an unbroken run counts: two refusals, a success and two more refusals leave the count
    // at 2, below the limit of 3.
    consecutiveFailures_ = 0;
}

void CableLight::writeFailed(std::uint8_t value, const std::optional<QString>& message)
{
    // The count is not cleared on giving up. If the light is later declared supported again, a
    // single refusal makes it 4 and gives up at once, while one success starts it afresh.
    ++consecutiveFailures_;
    if (consecutiveFailures_ < kFailuresToGiveUp) {
        log_.log(
            QStringLiteral("ChargingService: cable LED write ACLC=%1 failed: %2").arg(value).arg(messageOr(message)));
        return;
    }
    host_.setCableLEDSupported(false);
    reassertTimer_.cancel();
    // With nothing recorded as applied, the next update() does not try to hand back a light that
    // refuses writes.
    lastApplied_.reset();
    log_.log(
        QStringLiteral("ChargingService: cable LED write ACLC=%1 refused %2× (%3) — no controllable MagSafe LED on "
                       "this Mac, stopping LED writes")
            .arg(value)
            .arg(consecutiveFailures_)
            .arg(messageOr(message)),
        true);
}

void CableLight::startReassertTimer()
{
    // Passes may come more often than the interval. Restarting the timer on each of them would
    // keep pushing the tick away, so a running one keeps its schedule.
    if (reassertTimer_.isActive()) return;
    reassertTimer_ = scheduler_.scheduleRepeating(kReassertInterval, guarded([this] { reassert(); }));
}

void CableLight::reassert()
{
    const std::optional<Facts> facts = host_.lightFacts();
    // The timer is left running, so the next tick asks again.
    if (!facts) return;
    // Plugged as the decision counts it: on AC, or running from the battery because we asked.
    const bool plugged = facts->isCharging || facts->lastAppliedDischarge == true || facts->isDischargingByUs;
    const std::optional<std::uint8_t> value = valueFor(*facts, plugged);
    // Only stops the repetition. lastApplied_ stays set, because handing the light back is left to
    // update().
    if (!value || *value == kCharging) {
        reassertTimer_.cancel();
        return;
    }
    // Sends the value that holds now, which may differ from lastApplied_. That record is not
    // changed here, so the next pass still sees the difference and writes the value itself.
    write(*value);
}

// --- developer tools

void CableLight::setProbeResult(const QString& result)
{
    if (lastProbeResult_ == result) return;
    lastProbeResult_ = result;
    host_.lastLEDProbeResultDidChange(result);
}

void CableLight::probeKeys()
{
    if (!helper_.connection()) {
        // A note left from an earlier raw write would otherwise appear above some later, unrelated
        // report.
        refusalNote_.clear();
        setProbeResult(localized(QStringLiteral("Helper not running — can't probe."),
                                 "Developer tools: the cable light's key probe needs the helper"));
        return;
    }
    helper_.sendUnwatched(
        Method::probeSMCKeys, {Value(QString::fromLatin1(kProbeKeys))},
        [this, alive = std::weak_ptr<int>(lifetime_)](const Value::Array& values) {
            if (!alive.lock()) return;
            // An undecodable reply becomes an empty report, from which no original values are
            // captured.
            const QString report = helperproto::decodeProbeReply(values).value_or(QString());
            // A refused write is told above the fresh report, so the box says why the bytes did not change.
            setProbeResult(refusalNote_.isEmpty() ? report : refusalNote_ + QLatin1Char('\n') + report);
            refusalNote_.clear();
            captureOriginals(report);
            log_.log(QStringLiteral("ChargingService: LED key probe —\n") + report);
        },
        [this, alive = std::weak_ptr<int>(lifetime_)](platform::XpcError error) {
            if (!alive.lock()) return;
            refusalNote_.clear();
            setProbeResult(QStringLiteral("XPC error: ") + describeXpcError(error));
        });
}

// A line "ACLC  ok size=2 type=T  bytes=0A1B" splits at the spaces, takes ACLC as the key and 0A
// as the first byte, and so stores 10. The 1B is dropped.
std::map<QString, std::int64_t> CableLight::firstBytes(const QString& report)
{
    std::map<QString, std::int64_t> values;
    for (const QString& line : report.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList tokens = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // The first line that yields a value wins for its key; later lines for the same key are
        // skipped.
        if (tokens.isEmpty() || values.count(tokens.first())) continue;
        for (const QString& token : tokens) {
            if (!token.startsWith(QLatin1String("bytes="))) continue;
            // The first value byte only: a restore writes one byte back, whatever the key's width.
            const QString firstByte = token.mid(6, 2);
            bool ok = false;
            const std::int64_t value = firstByte.toLongLong(&ok, 16);
            // The length test turns away "bytes=4", which would parse as a number but is not a
            // whole byte.
            if (ok && firstByte.size() == 2) values[tokens.first()] = value;
            break;
        }
    }
    return values;
}

void CableLight::captureOriginals(const QString& report)
{
    // In the loop below emplace() must stay to the left of ||. The other way round, the first new
    // key would short-circuit the rest and their values would not be captured.
    bool changed = false;
    // A byte once captured stays: it is what the firmware held before any write of ours.
    for (const auto& [key, value] : firstBytes(report))
        changed = originalValues_.emplace(key, value).second || changed;
    if (changed) host_.ledOriginalValuesDidChange(originalValues_);
}

// Bypasses the decision logic: lastApplied_ keeps its old value, so update() does not overwrite
// the raw value until its own choice changes. A running re-assertion timer, however, writes 1 or 2
// over a raw ACLC value at its next tick.
void CableLight::writeRawValue(const QString& key, std::int64_t value)
{
    if (!helper_.connection()) {
        setProbeResult(localized(QStringLiteral("Helper not running — can't write."),
                                 "Developer tools: a raw cable light write needs the helper"));
        return;
    }
    helper_.sendUnwatched(
        Method::writeLEDKey, {Value(key), Value(static_cast<long long>(value))},
        [this, key, value, alive = std::weak_ptr<int>(lifetime_)](const Value::Array& values) {
            if (!alive.lock()) return;
            const auto reply = helperproto::decodeStatusReply(values);
            const bool success = reply && reply->success;
            const std::optional<QString> message = reply ? reply->message : std::nullopt;
            const QString outcome =
                QStringLiteral("LED write %1=%2 → %3")
                    .arg(key)
                    .arg(value)
                    .arg(success ? QStringLiteral("OK") : QStringLiteral("FAILED (%1)").arg(messageOr(message)));
            log_.log(QStringLiteral("ChargingService: ") + outcome);
            // The note has to be in place before probeKeys() runs, since that probe's reply shows
            // it once and clears it.
            if (!success) {
                host_.setLastErrorMessage(message);
                refusalNote_ = outcome;
            }
            // The panel shows the keys as they are now.
            probeKeys();
        },
        [this, alive = std::weak_ptr<int>(lifetime_)](platform::XpcError error) {
            // No new probe follows here, so this text stays as the result instead of being
            // replaced by a report.
            if (alive.lock()) setProbeResult(QStringLiteral("XPC error: ") + describeXpcError(error));
        });
}

void CableLight::restoreOriginalValue()
{
    // A probe captures values for several keys, but only the light's own key is written back.
    const auto found = originalValues_.find(QString::fromLatin1(kKey));
    if (found == originalValues_.end()) {
        setProbeResult(localized(QStringLiteral("No original ACLC value captured yet — probe first."),
                                 "Developer tools: restoring the cable light needs a probe first"));
        return;
    }
    // Going through writeRawValue() brings its connection check, its log line and the fresh probe
    // afterwards.
    writeRawValue(found->first, found->second);
}

} // namespace charging
