/*
 * The capability mode held by the host steers everything here, and each entry point reads it
 * before acting. checkNativeLimitAvailability() can settle it at once. Otherwise it stays unknown,
 * and probe() asks the helper for a key report that handleReport() turns into a mode. Both paths
 * can end in adoptNativeLimitMode(), which brings the stored limit and forced discharge into line
 * with what macOS offers. Once the mode is neither unknown nor nativeLimit, further probes and
 * late reports are ignored.
 */
#include "charging/CapabilityProbe.h"

#include "battery/ChargeControlSettings.h"
#include "charging/CapabilityReport.h"
#include "charging/ChargingRules.h"
#include "charging/FirmwareLimitModes.h"
#include "charging/HelperClient.h"
#include "charging/NativeChargeLimitClient.h"
#include "charging/NativeLimitMode.h"
#include "foundation/LogManager.h"
#include "helper/protocol/AmbrelHelperProtocol.h"
#include "platform/SystemInfo.h"
#include "platform/UserDefaults.h"

#include <vector>

using namespace battery;

namespace charging {

using helperproto::Method;
using platform::Value;

namespace {

// For the log line only: 80, 90 and 100 become "80/90/100", and an empty list gives an empty
// string.
QString joinedLimits(const std::vector<std::int64_t>& limits)
{
    QStringList parts;
    for (const std::int64_t limit : limits)
        parts << QString::number(limit);
    return parts.join(QLatin1Char('/'));
}

} // namespace

CapabilityProbe::CapabilityProbe(Host& host, Dependencies dependencies) : host_(host), deps_(std::move(dependencies)) {}

void CapabilityProbe::ensureRepeatingTimer(platform::TimerHandle& slot, platform::Duration interval,
                                           std::function<void()> action)
{
    // Settling on a mode a second time must not shift the rhythm of a running timer, so the new
    // action is dropped and the old one carries on.
    if (slot.isActive()) return;
    slot = deps_.scheduler.scheduleRepeating(interval, std::move(action));
}

void CapabilityProbe::checkNativeLimitAvailability()
{
    if (host_.capabilityMode() != ChargingCapabilityMode::unknown) return;
    const int major = deps_.systemInfo.operatingSystemVersion().major;
    // Older systems leave here without storing or logging anything, and the mode stays unknown for
    // the SMC probe.
    if (major < 27) return;
    if (deps_.nativeClient.probe()) {
        adoptNativeLimitMode(QStringLiteral("macOS %1 gates the SMC charge keys").arg(major));
        return;
    }
    const QString reason = deps_.nativeClient.unavailableReason().value_or(QStringLiteral("isMCLSupported=false"));
    // Only the reason is recorded. The mode stays unknown, which is what lets probe() pass its own
    // check afterwards.
    chargesettings::kNativeLimitInfo.writeTo(deps_.defaults, QStringLiteral("PowerUI unavailable (%1)").arg(reason));
    deps_.log.log(QStringLiteral("ChargingService: macOS %1 but Apple's Charge Limit can't be driven (%2) — falling "
                                 "back to the SMC probe")
                      .arg(major)
                      .arg(reason),
                  true);
}

void CapabilityProbe::probe()
{
    const ChargingCapabilityMode mode = host_.capabilityMode();
    // A Mac already on the macOS limit is still probed, but its report then serves the stored
    // summary and the log and does not change the mode.
    if (mode != ChargingCapabilityMode::unknown && mode != ChargingCapabilityMode::nativeLimit) return;
    // The reply handler keeps this same list, so the summary is built for exactly the keys that
    // were asked for.
    const QStringList keys = capabilityProbeKeys();
    // No watchdog: an unanswered probe leaves the mode as it is until the next verified contact.
    deps_.helper.sendUnwatched(
        Method::probeSMCKeys, {Value(keys.join(QLatin1Char(',')))},
        [this, keys](const Value::Array& values) {
            if (const auto report = helperproto::decodeProbeReply(values)) handleReport(*report, keys);
        },
        [](platform::XpcError) {});
}

void CapabilityProbe::handleReport(const QString& report, const QStringList& keys)
{
    // The mode may have been settled while the probe was in flight.
    if (const ChargingCapabilityMode mode = host_.capabilityMode();
        mode != ChargingCapabilityMode::unknown && mode != ChargingCapabilityMode::nativeLimit)
        return;
    const CapabilityReport parsed = parseCapabilityReport(report);
    const QString entries = probeSummaryEntries(keys, parsed);
    const QString suffix = gatedKeySuffix(parsed);
    // Stored before any branch below, so the diagnostics have the key summary whichever mode
    // results.
    chargesettings::kCapabilityProbeSummary.writeTo(deps_.defaults, entries + suffix);
    const ChargingCapabilityMode detected = detectCapabilityMode(parsed);
    const QString prefix = QStringLiteral("ChargingService: SMC charging capabilities — ") + entries;

    // Leaves before the detected mode is stored and before a re-evaluation, so the SMC finding
    // cannot displace nativeLimit.
    if (host_.capabilityMode() == ChargingCapabilityMode::nativeLimit) {
        host_.setCableLEDSupported(false);
        deps_.log.log(prefix + QStringLiteral(" → SMC would be %1; staying in nativeLimit").arg(rawValue(detected)) +
                          suffix,
                      true);
        return;
    }
    // The native client is asked only when the SMC offers nothing usable. There is no system
    // version check on this path, unlike at start.
    if (detected == ChargingCapabilityMode::unsupported && deps_.nativeClient.probe()) {
        host_.setCableLEDSupported(false);
        deps_.log.log(prefix + QStringLiteral(" → no usable SMC key, switching to Apple's Charge Limit") + suffix,
                      true);
        adoptNativeLimitMode(QStringLiteral("no usable SMC charge keys"));
        return;
    }
    // The mode must be set before reevaluate() at the end, so that pass already works with it.
    // Light support is judged separately from the charge keys: it needs only ACLC among the usable
    // ones.
    host_.setCapabilityMode(detected);
    host_.setCableLEDSupported(parsed.usable.contains(QStringLiteral("ACLC")));
    deps_.log.log(prefix + QStringLiteral(" → mode=%1").arg(rawValue(detected)) + suffix, true);
    chargesettings::kCapabilityModeDetected.writeTo(deps_.defaults, rawValue(detected));
    chargesettings::kCapabilityProbedAt.writeTo(deps_.defaults, deps_.scheduler.now());
    // Unsupported is a settled result as well: later calls to probe() return early and do not ask
    // the helper again.
    if (detected == ChargingCapabilityMode::unsupported)
        host_.setLastErrorMessage(QStringLiteral("No supported charge-control keys on this Mac"));
    if (detected == ChargingCapabilityMode::firmwareManaged)
        ensureRepeatingTimer(firmwareManagedReassertTimer_, kFirmwareManagedReassertInterval, [this] {
            // The timer is not cancelled when the mode changes, so each tick checks the mode
            // itself. The band is forgotten before the re-evaluation, so that pass does not start
            // from a remembered one.
            if (host_.capabilityMode() != ChargingCapabilityMode::firmwareManaged) return;
            deps_.firmwareModes.forgetAppliedBand();
            host_.reevaluate();
        });
    host_.reevaluate();
}

void CapabilityProbe::adoptNativeLimitMode(const QString& reason)
{
    // Set first because the host calls further down run change handling and a re-evaluation, which
    // must already find nativeLimit.
    host_.setCapabilityMode(ChargingCapabilityMode::nativeLimit);
    host_.setLastErrorMessage(std::nullopt);
    host_.setNativeLimitError(std::nullopt);
    const std::vector<std::int64_t> offered = deps_.nativeClient.availableLimits();
    deps_.log.log(QStringLiteral("ChargingService: charge control mode=nativeLimit (%1); macOS offers %2%")
                      .arg(reason, joinedLimits(offered)),
                  true);
    chargesettings::kCapabilityModeDetected.writeTo(deps_.defaults, rawValue(ChargingCapabilityMode::nativeLimit));
    chargesettings::kCapabilityProbedAt.writeTo(deps_.defaults, deps_.scheduler.now());
    chargesettings::kNativeLimitInfo.writeTo(deps_.defaults,
                                             QStringLiteral("PowerUI limits ") + limitListNotation(offered));

    const std::int64_t stored = host_.limitPercent();
    const std::int64_t snapped = rules::snapToOfferedLimit(stored, offered);
    // Adopting a limit runs the host's change handling, so it is skipped when the stored value is
    // already one that snapping leaves alone.
    if (snapped != stored) {
        deps_.log.log(
            QStringLiteral("ChargingService: native limit — snapping stored limit %1% → %2%").arg(stored).arg(snapped));
        host_.adoptLimitPercent(snapped);
    }
    // macOS cannot run the Mac from its battery on AC.
    if (host_.forceDischargeActive()) host_.stopForcedDischarge();
    ensureRepeatingTimer(nativeSyncTimer_, kNativeSyncInterval,
                         [this] { deps_.nativeMode.sync(QStringLiteral("periodic")); });
    // Comes after the snapping and the end of forced discharge, so the first sync already finds
    // both settled. The timer above covers the later ones.
    deps_.nativeMode.sync(QStringLiteral("launch"));
    host_.reevaluate();
}

} // namespace charging
