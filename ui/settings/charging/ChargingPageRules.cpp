/*
 * Copies the state of the charging service and the battery model into one snapshot, then derives
 * the page from that copy: its cards, the Charge Limit card's blocks, the native-limit footer and
 * the hint texts. Apart from chargingPageSnapshot, the functions here never touch the services, so
 * answers drawn from one snapshot agree with each other. Readiness and the override hint are
 * passed on to the shared feature rules. A snapshot doesn't follow later changes, so a new one
 * must be taken to see them.
 */
#include "ui/settings/charging/ChargingPageRules.h"

#include "battery/BatteryService.h"
#include "charging/ChargingService.h"
#include "foundation/Localized.h"
#include "ui/settings/charging/ChargingFeatureRules.h"

using namespace kit;
using namespace charging;
using namespace foundation;
using namespace battery;

namespace chargingpage {

using Mode = ChargingCapabilityMode;

// The service is required, the battery model optional.
ChargingPageSnapshot chargingPageSnapshot(const ChargingService& service, const BatteryService* battery)
{
    ChargingPageSnapshot s;
    s.manageEnabled = service.manageEnabled();
    // The effective mode drives every mode test below, so the layout, the hint and the footer all
    // follow the same one.
    s.mode = service.effectiveCapabilityMode();
    s.helperRunning = service.helperStatus().isRunning();
    s.limitPercent = service.limitPercent();
    s.chargeLimitOverrideActive = service.chargeLimitOverrideActive();
    s.cableLEDSupported = service.cableLEDSupported();
    s.macOSChargingInterference = service.macOSChargingInterference();
    s.isHeatPausedByUs = service.isHeatPausedByUs();
    s.isDischargingByUs = service.isDischargingByUs();
    s.nativeLimitError = service.nativeLimitError();
    s.holdState = service.nativeLimitHoldState();
    s.emulateMacOSLimitHold = service.debugEmulation().macOSLimitHold;
    s.emulateBetaOS = service.debugEmulation().betaOS;
    s.osBuildString = service.osBuildVersion();
    s.isBetaOS = service.isBetaOS();
    // Without a battery model these two fields keep the snapshot's initial values.
    if (battery) {
        s.isSystemHoldingCharge = battery->isSystemHoldingCharge();
        s.effectivePercent = battery->effectivePercent();
    }
    return s;
}

// The Charge Limit card decides both for its own content; the page asks the same rules of its snapshot.
bool chargeControlReady(const ChargingPageSnapshot& s)
{
    return features::chargeControlReady(s.mode, s.helperRunning);
}

bool showsMacOSOverrideHint(const ChargingPageSnapshot& s)
{
    features::OverrideHintFacts facts;
    facts.mode = s.mode;
    facts.emulateMacOSLimitHold = s.emulateMacOSLimitHold;
    facts.manageEnabled = s.manageEnabled;
    facts.helperRunning = s.helperRunning;
    facts.macOSChargingInterference = s.macOSChargingInterference;
    facts.systemHoldingCharge = s.isSystemHoldingCharge;
    facts.heatPausedByUs = s.isHeatPausedByUs;
    facts.dischargingByUs = s.isDischargingByUs;
    facts.effectivePercent = s.effectivePercent;
    // The one-time full charge lifts the limit used for the comparison. With a limit of 80 and a
    // battery held by the system at 85, the hint can show during that charge, since 85 is below
    // 100, but not otherwise, since 85 is not below 80.
    facts.effectiveLimit = s.chargeLimitOverrideActive ? 100 : s.limitPercent;
    return features::showsMacOSOverrideHint(facts);
}

bool showsBetaDisclaimer(const ChargingPageSnapshot& s)
{
    return s.isBetaOS || s.emulateBetaOS;
}

namespace {

// Lists content only, in top-to-bottom order, without the dividers that the feature rules' own
// list carries. The mode tests match that list, so a change to one must be made in both or the
// page and the card will disagree.
std::vector<ChargeLimitBlock> chargeLimitContent(const ChargingPageSnapshot& s)
{
    if (!s.manageEnabled) return {};
    // Tested before readiness, because a running helper counts as ready even on an unsupported
    // Mac. In both early cases the single block replaces the limit controls.
    if (s.helperRunning && s.mode == Mode::unsupported) return {ChargeLimitBlock::unsupportedFirmwareCard};
    if (!chargeControlReady(s)) return {ChargeLimitBlock::helperBanner};
    std::vector<ChargeLimitBlock> content{ChargeLimitBlock::limitControls};
    // The note and the cable light row exclude each other. An unknown mode reaches the second
    // branch, so the row can appear before detection has finished.
    if (s.mode == Mode::firmwareLimit)
        content.push_back(ChargeLimitBlock::intelNote);
    else if (s.mode != Mode::firmwareManaged && s.mode != Mode::nativeLimit && s.cableLEDSupported)
        content.push_back(ChargeLimitBlock::cableLightRow);
    if (showsMacOSOverrideHint(s)) content.push_back(ChargeLimitBlock::macOSOverrideHint);
    content.push_back(s.mode == Mode::nativeLimit ? ChargeLimitBlock::nativeLimitFooter
                                                  : ChargeLimitBlock::chargingStatusCard);
    return content;
}

} // namespace

// The Charge Limit card is always present and first, since it has to stay reachable while
// management is off; its content is then empty and no other card follows.
ChargingPageLayout chargingPageLayout(const ChargingPageSnapshot& s)
{
    ChargingPageLayout layout;
    // Set before the early return, so it is valid with management off too. It doesn't remove
    // cards: with the helper stopped, the feature cards are still listed.
    layout.featureGroupEnabled = s.helperRunning;
    layout.cards.push_back(ChargingPageBlock::chargeLimitCard);
    layout.chargeLimitContent = chargeLimitContent(s);
    if (!s.manageEnabled) return layout;
    // Written as exclusions, so unknown, firmwareManaged and inhibitKeys all pass. A mode added
    // later would get the feature cards unless it is excluded here.
    const bool featureModes =
        s.mode != Mode::firmwareLimit && s.mode != Mode::unsupported && s.mode != Mode::nativeLimit;
    if (featureModes) {
        layout.cards.push_back(ChargingPageBlock::sailingModeCard);
        // Firmware-managed charging keeps only Sailing Mode. With management on and the helper
        // running, its cards are chargeLimitCard, sailingModeCard and firmwareManagedNote.
        if (s.mode != Mode::firmwareManaged) {
            layout.cards.push_back(ChargingPageBlock::heatProtectionCard);
            layout.cards.push_back(ChargingPageBlock::sleepPreventionCard);
            layout.cards.push_back(ChargingPageBlock::autoDischargeCard);
        }
    }
    if (s.helperRunning && s.mode == Mode::firmwareManaged)
        layout.cards.push_back(ChargingPageBlock::firmwareManagedNote);
    // Unlike the firmware note, this one doesn't wait for the helper, which the macOS limit does
    // not need.
    if (s.mode == Mode::nativeLimit) layout.cards.push_back(ChargingPageBlock::nativeLimitNote);
    return layout;
}

// The first matching state wins, so the order of the tests is the priority: a failed write, the
// full charge, draining, stuck above the limit, holding, then the plain limit. Moving a test
// changes which row shows when several states hold at once.
NativeLimitFooterRow nativeLimitFooterRow(const ChargingPageSnapshot& s)
{
    using Kind = NativeLimitFooterRow::Kind;
    const QString enforced = localized(QStringLiteral("Enforced by macOS through its built-in Charge Limit."),
                                       "Native-limit footer subtitle");
    // The cast gives the argument the width that %lld in the keys expects, whatever integer type
    // the snapshot uses.
    const auto withLimit = [&](const char* key, const char* comment) {
        return formatLocalized(localized(QString::fromUtf8(key), comment), {static_cast<long long>(s.limitPercent)});
    };
    // The error's own text takes the subtitle's place, as saying that macOS enforces the limit
    // would be wrong after a failed write.
    if (s.nativeLimitError)
        return {Kind::writeFailed, "xmark.octagon.fill"_sym, SystemColor::red,
                localized(QStringLiteral("Couldn't set the macOS charge limit"),
                          "Native-limit footer title when the PowerUI write failed"),
                *s.nativeLimitError};
    // Precedes the hold states because a battery above the limit is expected during a full charge;
    // at 90 with a limit of 80, the stuck warning would mislead.
    if (s.chargeLimitOverrideActive)
        return {Kind::chargingToFull, "bolt.fill"_sym, SystemColor::orange,
                localized(QStringLiteral("Charging to 100%"),
                          "Native-limit footer title while the one-time full charge is active"),
                enforced};
    if (s.holdState == NativeLimitHoldState::drainingToLimit)
        return {Kind::draining, "arrow.down.to.line"_sym, SystemColor::purple,
                localized(QStringLiteral("Draining to limit"),
                          "Inline footer label while Automatic/Force Discharge is running the Mac on battery"),
                enforced};
    if (s.holdState == NativeLimitHoldState::stuckAboveLimit) {
        const char* comment =
            "Native-limit footer subtitle when plugged in above the limit and macOS isn't bringing it down";
        return {Kind::stuckAboveLimit, "exclamationmark.triangle.fill"_sym, SystemColor::orange,
                withLimit("Battery is above your %lld%% limit",
                          "Native-limit footer title when plugged in above the limit and macOS isn't bringing it "
                          "down"),
                localized(QStringLiteral("macOS isn't bringing it down right now. This can happen after \"Charge to "
                                         "Full Now\" in the battery menu, or while macOS does a calibration charge."),
                          comment)};
    }
    // Depends on the battery model's flag rather than on holdState, and is reached only when
    // neither draining nor stuck applies.
    if (s.isSystemHoldingCharge)
        return {Kind::holding, "leaf.fill"_sym, SystemColor::green,
                withLimit("Holding at %lld%%", "Native-limit footer title while macOS holds the battery at the limit"),
                enforced};
    // The fallback, so a row is returned for every snapshot.
    return {Kind::limitSet, "checkmark.seal.fill"_sym, SystemColor::green,
            withLimit("Limit set to %lld%%", "Native-limit footer title while charging toward the limit"), enforced};
}

// Chooses between opposite situations: charging past our hold, or being held below our limit. An
// emulated hold without interference therefore gets the second text.
QString macOSOverrideHintText(bool interference)
{
    if (interference)
        return localized(QStringLiteral("macOS's own charging controls are overriding Ambrel: the battery is charging "
                                        "past Ambrel's hold. To let Ambrel manage charging, set the macOS Charge Limit "
                                        "to 100% and turn off Optimized Battery Charging: System Settings → Battery → "
                                        "Options."),
                         "Charge limit card hint when macOS charging controls override Ambrel's hold/discharge");
    return localized(QStringLiteral("macOS is holding charging below your Ambrel limit. To let Ambrel manage charging, "
                                    "set the macOS Charge Limit to 100% and turn off Optimized Battery Charging: "
                                    "System Settings → Battery → Options."),
                     "Charge limit card hint when macOS holds the battery below Ambrel's limit");
}

// Only builds the text; whether to show it is decided by showsBetaDisclaimer. Under beta emulation
// the snapshot still carries the build string the service reports.
QString betaDisclaimerText(const QString& osBuildString)
{
    return formatLocalized(
        localized(QStringLiteral("You're running a macOS beta (%@). Apple can change charging behavior with every beta "
                                 "update: Ambrel adapts automatically, or pauses charge features to keep your Mac "
                                 "safe."),
                  "Charging settings disclaimer shown on macOS beta builds; %@ is the OS build string"),
        {osBuildString});
}

} // namespace chargingpage
