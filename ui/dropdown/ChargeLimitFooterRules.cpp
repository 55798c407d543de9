/*
 * Turns one reading of the charging service into the labels, symbols and tints of the charge-limit
 * strip. inputsFrom copies the service's state into Inputs, and the decisions about the state
 * line, the setup prompt and the override row are then made from that copy. statusLine is a
 * priority list where the first matching state wins, so the order of its checks is part of the
 * result. Nothing is kept between calls, so a caller that wants fresh values has to take a new
 * copy.
 */
#include "ui/dropdown/ChargeLimitFooterRules.h"

#include "charging/ChargingService.h"
#include "foundation/Localized.h"
#include "ui/kit/SystemColor.h"

using namespace charging;
using namespace kit;
using namespace foundation;
namespace dropdown {

namespace chargelimitfooter {

namespace {

// One label serves several states: a native limit error, a level stuck above the limit, an
// unsupported mode, a helper error and macOS interference.
QString checkSettings()
{
    return localized(QStringLiteral("Charge limit — check Settings"), "Inline footer label on error");
}
QString drainingToLimit()
{
    return localized(QStringLiteral("Draining to limit"),
                     "Inline footer label while Automatic/Force Discharge is running the Mac on battery");
}
QString pausedProtected()
{
    return localized(QStringLiteral("Paused: Battery protected"),
                     "Inline footer label when charging is paused at limit");
}
QString chargingUpToLimit()
{
    return localized(QStringLiteral("Charging up to limit"), "Inline footer label while charging toward the limit");
}

// The helper-run rows 12 to 14, whose icon row 11 keeps under macOS's interference.
StatusLine helperRunningLine(const Inputs& in)
{
    // Discharging is tested before holding, so when both flags are set the line reports the
    // draining. With neither set, charging towards the limit is the fallback.
    if (in.isDischargingByUs) return {"arrow.down.to.line"_sym, StatusTint::purple, drainingToLimit()};
    if (in.isHoldingCharge) return {"leaf.fill"_sym, StatusTint::green, pausedProtected()};
    return {"bolt.fill"_sym, StatusTint::green, chargingUpToLimit()};
}

} // namespace

Inputs inputsFrom(const ChargingService& charging, ColorScheme scheme)
{
    // Call this once per redraw and pass the struct on, since reading the hold state is not a
    // plain getter (see the header).
    Inputs in;
    in.mode = charging.effectiveCapabilityMode();
    in.nativeLimitError = charging.nativeLimitError();
    in.holdState = charging.nativeLimitHoldState();
    in.isHoldingCharge = charging.isHoldingCharge();
    in.helperNeedsRestart = charging.helperNeedsRestart();
    in.helperStatus = charging.helperStatus();
    in.macOSChargingInterference = charging.macOSChargingInterference();
    in.isDischargingByUs = charging.isDischargingByUs();
    in.limitPercent = charging.limitPercent();
    in.overrideActive = charging.chargeLimitOverrideActive();
    in.scheme = scheme;
    return in;
}

bool isNativeLimitMode(const Inputs& in)
{
    return in.mode == ChargingCapabilityMode::nativeLimit;
}

bool isUnsupportedMode(const Inputs& in)
{
    return in.mode == ChargingCapabilityMode::unsupported;
}

StatusLine statusLine(const Inputs& in)
{
    const SymbolName warning = "exclamationmark.triangle.fill"_sym;
    // Native mode is settled entirely inside this block. The helper's status, its restart flag and
    // the interference flag are not looked at, so a missing helper cannot show up as a problem
    // here.
    if (isNativeLimitMode(in)) {
        if (in.nativeLimitError) return {warning, StatusTint::orange, checkSettings()};
        // The hold state outranks isHoldingCharge: with drainingToLimit and a confirmed hold
        // together, the line is the purple draining one, not the green paused one.
        switch (in.holdState) {
        case NativeLimitHoldState::drainingToLimit:
            return {"arrow.down.to.line"_sym, StatusTint::purple, drainingToLimit()};
        case NativeLimitHoldState::stuckAboveLimit:
            return {warning, StatusTint::orange, checkSettings()};
        case NativeLimitHoldState::none:
            break;
        }
        if (in.isHoldingCharge) return {"leaf.fill"_sym, StatusTint::green, pausedProtected()};
        return {"bolt.fill"_sym, StatusTint::green, chargingUpToLimit()};
    }
    if (isUnsupportedMode(in)) return {warning, StatusTint::orange, checkSettings()};
    // A needed restart is reported ahead of the helper's status, so it hides "installing" or
    // "approval needed" while it lasts.
    if (in.helperNeedsRestart)
        return {"arrow.triangle.2.circlepath"_sym, StatusTint::orange,
                localized(QStringLiteral("Charge limit — quit & reopen Ambrel"),
                          "Inline footer label when the helper daemon is unreachable and an app relaunch is needed")};
    switch (in.helperStatus.kind) {
    case ChargingHelperStatus::Kind::notRegistered:
        return {"gearshape"_sym, StatusTint::secondary,
                localized(QStringLiteral("Charge limit — installing…"), "Inline footer label while installing helper")};
    case ChargingHelperStatus::Kind::requiresApproval:
        return {
            warning, StatusTint::orange,
            localized(QStringLiteral("Charge limit — approval needed"), "Inline footer label when approval needed")};
    case ChargingHelperStatus::Kind::error:
        return {"xmark.octagon.fill"_sym, StatusTint::red, checkSettings()};
    // Only a running helper gets past the switch; the lines below may therefore assume it.
    case ChargingHelperStatus::Kind::running:
        break;
    }
    // Interference replaces the tint and the label but keeps the icon of the activity. While
    // discharging, for example, the result is the down arrow in orange with "check Settings".
    if (in.macOSChargingInterference) return {helperRunningLine(in).icon, StatusTint::orange, checkSettings()};
    return helperRunningLine(in);
}

QColor tintColor(StatusTint tint, ColorScheme scheme)
{
    switch (tint) {
    case StatusTint::green:
        return colorFromHex(scheme == ColorScheme::light ? u"2E9E44" : u"8FC866");
    case StatusTint::orange:
        return systemColor(SystemColor::orange, scheme);
    case StatusTint::purple:
        return systemColor(SystemColor::purple, scheme);
    case StatusTint::red:
        return systemColor(SystemColor::red, scheme);
    case StatusTint::secondary:
        return systemColor(SystemColor::secondaryLabel, scheme);
    }
    // Reached only by a value outside the enumeration, and gives an invalid QColor. The switch has
    // no default, so a compiler can warn when a new tint is left out.
    return {};
}

bool needsSetup(const Inputs& in)
{
    // The native limit works without the helper, so helper trouble never asks for setup in that
    // mode.
    if (isNativeLimitMode(in)) return false;
    return in.helperNeedsRestart || !in.helperStatus.isRunning();
}

QString tapHint(const Inputs& in)
{
    if (needsSetup(in))
        return localized(QStringLiteral("Open Settings → Charging for setup help"),
                         "Inline footer tap hint when setup needed");
    return localized(QStringLiteral("Open Settings → Charging"), "Inline footer tap hint when running");
}

bool showsOverrideRow(const Inputs& in)
{
    if (isNativeLimitMode(in)) return true;
    if (isUnsupportedMode(in)) return false;
    // Past the two mode checks this is the exact opposite of needsSetup: the row is offered just
    // when the strip does not ask for setup. Keep both conditions in step.
    return !in.helperNeedsRestart && in.helperStatus.isRunning();
}

QString limitBadgeText(std::int64_t limitPercent)
{
    // Number and sign are looked up as two strings and joined: 80 gives "80" and then "80%".
    return formatLocalized(localized(QStringLiteral("%lld"), ""), {static_cast<long long>(limitPercent)}) +
           localized(QStringLiteral("%"), "");
}

QString setUpText()
{
    return localized(QStringLiteral("Set up"), "Inline footer: the charge limit needs the user's setup");
}

SymbolName overrideSymbol(bool on)
{
    return on ? "battery.100.bolt"_sym : "battery.100percent"_sym;
}

QString overrideLabel(bool on)
{
    if (on) return localized(QStringLiteral("Charging to 100%"), "Override row label when override active");
    return localized(QStringLiteral("Charge once to 100%"), "Override row label when override inactive");
}

QString overrideTooltip(bool on, std::int64_t limitPercent)
{
    // In the format, "%%" stands for a literal percent sign, so a limit of 80 reads "your 80%
    // limit". The inactive text has no placeholder and ignores limitPercent.
    if (on)
        return formatLocalized(
            localized(QStringLiteral("Tap to re-enable your %lld%% limit"), "Override tooltip when active"),
            {static_cast<long long>(limitPercent)});
    return localized(QStringLiteral("Temporarily charge up to 100%"), "Override tooltip when inactive");
}

} // namespace chargelimitfooter

} // namespace dropdown
