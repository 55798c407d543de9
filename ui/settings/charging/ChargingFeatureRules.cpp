/*
 * Decides, from plain facts passed in, which switches may write, what the service must hear after
 * a write, and which blocks the Charge Limit card shows. The functions keep no state and call no
 * service, so the same facts give the same answer. switchWritable needs only the helper's state
 * and can be asked before storing; switchWrite also compares the read-back value, so its facts are
 * complete only after the store. chargeLimitContent takes the override hint as a ready answer,
 * which showsMacOSOverrideHint works out from its own facts.
 */
#include "ui/settings/charging/ChargingFeatureRules.h"

using namespace charging;

namespace chargingpage {

namespace features {

namespace {

bool hasInhibitKeys(ChargingCapabilityMode mode)
{
    return mode == ChargingCapabilityMode::unknown || mode == ChargingCapabilityMode::inhibitKeys;
}

} // namespace

bool switchWritable(FeatureSwitch which, bool helperRunning)
{
    switch (which) {
    case FeatureSwitch::sailingMode:
    case FeatureSwitch::heatProtection:
    case FeatureSwitch::sleepPrevention:
    case FeatureSwitch::autoDischarge:
        return helperRunning;
    case FeatureSwitch::chargeLimit:
    case FeatureSwitch::cableLight:
        return true;
    }
    // Reached only by a value outside the cases above, so a switch that isn't listed stores
    // nothing.
    return false;
}

SwitchWrite switchWrite(FeatureSwitch which, const SwitchWriteFacts& facts)
{
    SwitchWrite write;
    write.writes = switchWritable(which, facts.helperRunning);
    // The handler is still none and no old value is set here, so a refused write carries nothing
    // to call.
    if (!write.writes) return write;
    switch (which) {
    case FeatureSwitch::chargeLimit:
        write.handler = SwitchHandler::manageEnabledDidChange;
        write.oldValue = facts.before;
        // Only switching on asks for the helper; the macOS limit needs none, and switching off leaves it alone.
        write.registersHelper =
            facts.newValue && !facts.helperRunning && facts.mode != ChargingCapabilityMode::nativeLimit;
        break;
    case FeatureSwitch::sailingMode:
        write.handler = SwitchHandler::setSailingModeEnabled;
        break;
    case FeatureSwitch::heatProtection:
    case FeatureSwitch::sleepPrevention:
    case FeatureSwitch::cableLight:
        // Compares the read-back value, not the requested one: with before false, newValue true
        // and after false, no handler runs.
        if (facts.after != facts.before) write.handler = SwitchHandler::reevaluate;
        break;
    case FeatureSwitch::autoDischarge:
        write.handler = SwitchHandler::autoDischargeEnabledDidChange;
        write.oldValue = facts.before;
        break;
    }
    return write;
}

bool serviceRegistersOnManageChange(bool before, bool after, bool helperRunning, ChargingCapabilityMode detected)
{
    return before != after && after && !helperRunning && detected != ChargingCapabilityMode::nativeLimit;
}

bool chargeControlReady(ChargingCapabilityMode mode, bool helperRunning)
{
    return mode == ChargingCapabilityMode::nativeLimit || helperRunning;
}

bool showsMacOSOverrideHint(const OverrideHintFacts& facts)
{
    if (facts.mode == ChargingCapabilityMode::nativeLimit) return false;
    // Comes before the management and helper checks, so emulation shows the hint even with both
    // off, though not in the macOS-limit mode.
    if (facts.emulateMacOSLimitHold) return true;
    if (!facts.manageEnabled || !facts.helperRunning) return false;
    if (facts.macOSChargingInterference) return true;
    // The comparison is strict: with a limit of 80, a held battery at 79 shows the hint and one at
    // 80 does not. Our own heat pause or discharge also explains a battery that isn't charging, so
    // either rules the hint out here.
    return facts.systemHoldingCharge && !facts.heatPausedByUs && !facts.dischargingByUs &&
           facts.effectivePercent < facts.effectiveLimit;
}

bool showsCableLightRow(bool manageEnabled, ChargingCapabilityMode mode, bool helperRunning, bool cableLEDSupported)
{
    return manageEnabled && helperRunning && hasInhibitKeys(mode) && cableLEDSupported;
}

std::vector<ChargeLimitBlock> chargeLimitContent(const ChargeLimitFacts& facts)
{
    using B = ChargeLimitBlock;
    if (!facts.manageEnabled) return {};
    std::vector<B> blocks{B::insetDivider};
    // Must come before the readiness test, which a running helper passes in any mode; an
    // unsupported Mac would otherwise get the limit section. With the helper stopped, it gets the
    // helper banner instead.
    if (facts.helperRunning && facts.mode == ChargingCapabilityMode::unsupported) {
        blocks.push_back(B::unsupportedCard);
        return blocks;
    }
    if (!chargeControlReady(facts.mode, facts.helperRunning)) {
        blocks.push_back(B::helperBanner);
        return blocks;
    }
    blocks.push_back(B::limitSection);
    if (facts.mode == ChargingCapabilityMode::firmwareLimit) {
        blocks.insert(blocks.end(), {B::insetDivider, B::intelNote});
    } else if (facts.mode != ChargingCapabilityMode::firmwareManaged &&
               facts.mode != ChargingCapabilityMode::nativeLimit && facts.cableLEDSupported) {
        blocks.insert(blocks.end(), {B::insetDivider, B::cableLightRow});
    }
    if (facts.showsMacOSOverrideHint) blocks.insert(blocks.end(), {B::insetDivider, B::macOSOverrideHint});
    blocks.push_back(B::fullDivider);
    // In the macOS-limit mode without a hint the full list is insetDivider, limitSection,
    // fullDivider, nativeLimitFooter.
    blocks.push_back(facts.mode == ChargingCapabilityMode::nativeLimit ? B::nativeLimitFooter : B::chargingStatusCard);
    return blocks;
}

LimitRange limitSectionRange(ChargingCapabilityMode mode)
{
    if (mode == ChargingCapabilityMode::nativeLimit) return {80, 100, true};
    return {50, 100, false};
}

} // namespace features

} // namespace chargingpage
