/*
 * Gives the charging developer tools their texts, colours and rules as functions that keep no
 * state. The emulation switches are a table whose rows point at the flag they drive, and
 * isDisabled() works out from those flags, plus the Intel one, which switches are blocked. Raw
 * slider values first become whole numbers, in ledWriteInteger() or wholePercent(), so the texts
 * built from one value agree with each other.
 */
#include "ui/developer/ChargingDebugRules.h"

#include "charging/CableLight.h"
#include "foundation/Localized.h"

#include <algorithm>
#include <cmath>

using namespace charging;
using namespace kit;
using namespace foundation;
namespace developer {

namespace chargingdebug {

// Each row carries a pointer to the ChargingDebugEmulation member it drives, so one loop can read
// and set the flags without a case per switch. The titles are plain literals, while the tooltips
// are localized. A new row also needs the 5 in the return type raised. The Intel switch is not in
// the table; intelSwitchTitle() and intelSwitchTint() describe it.
std::array<EmulationSwitchInfo, 5> emulationSwitches()
{
    using E = ChargingDebugEmulation;
    return {{
        {EmulationSwitch::unsupportedUI, "Emulate unsupported firmware UI", &E::unsupportedUI, SystemColor::orange,
         localized(QStringLiteral("Settings → Charging renders the 'charge control unavailable with this firmware' "
                                  "card and hides the sailing/heat/sleep/discharge cards. UI only, resets on "
                                  "relaunch."),
                   "Developer tools: tooltip of the unsupported-firmware emulation switch")},
        {EmulationSwitch::nativeLimitUI, "Emulate native macOS Charge Limit UI (macOS 27)", &E::nativeLimitUI,
         SystemColor::orange,
         localized(QStringLiteral("Settings → Charging renders the native-limit card: 80 to 100 slider in steps of 5, "
                                  "macOS status footer, no sailing/heat/sleep/discharge cards. UI only, resets on "
                                  "relaunch."),
                   "Developer tools: tooltip of the native charge limit emulation switch")},
        {EmulationSwitch::macOSLimitHold, "Emulate macOS charge-limit conflict hint", &E::macOSLimitHold,
         SystemColor::orange,
         localized(QStringLiteral("Forces the 'macOS is holding charging below your Ambrel limit' row with the Open "
                                  "Battery Settings button in the Charge Limit card. UI only, resets on relaunch."),
                   "Developer tools: tooltip of the macOS conflict hint emulation switch")},
        {EmulationSwitch::firmwareManagedUI, "Emulate firmware-managed UI (27-era bfF0)", &E::firmwareManagedUI,
         SystemColor::purple,
         localized(QStringLiteral("Settings → Charging renders the macOS 27 firmware-managed layout: limit + sailing "
                                  "stay, heat/sleep/discharge/LED hidden, firmware note shown. UI only, resets on "
                                  "relaunch."),
                   "Developer tools: tooltip of the firmware-managed emulation switch")},
        {EmulationSwitch::betaOS, "Emulate macOS beta disclaimer", &E::betaOS, SystemColor::orange,
         localized(QStringLiteral("Shows the 'you're on a macOS beta, things may change' banner at the top of "
                                  "Settings → Charging. Appears automatically on real seed builds. UI only, resets "
                                  "on relaunch."),
                   "Developer tools: tooltip of the macOS beta emulation switch")},
    }};
}

// The flags form a ranking: intelUI blocks the unsupported-firmware switch, and either of the two
// blocks the native-limit and firmware-managed ones. With unsupportedUI alone on, its own switch
// stays enabled, so it can be turned off again.
bool isDisabled(EmulationSwitch which, const ChargingDebugEmulation& emulation)
{
    switch (which) {
    case EmulationSwitch::unsupportedUI:
        return emulation.intelUI;
    case EmulationSwitch::nativeLimitUI:
    case EmulationSwitch::firmwareManagedUI:
        return emulation.intelUI || emulation.unsupportedUI;
    // These add a hint row or a banner instead of replacing the layout, so no other emulation
    // blocks them.
    case EmulationSwitch::macOSLimitHold:
    case EmulationSwitch::betaOS:
        return false;
    }
    return false;
}

QString intelSwitchTitle(bool on)
{
    return QStringLiteral("Emulate Intel UI: ") + (on ? QStringLiteral("ON") : QStringLiteral("OFF"));
}

SystemColor intelSwitchTint(bool on)
{
    return on ? SystemColor::green : SystemColor::gray;
}

HelperStatusLook helperStatusLook(const ChargingHelperStatus& status)
{
    switch (status.kind) {
    case ChargingHelperStatus::Kind::notRegistered:
        return {QStringLiteral("not registered"), SystemColor::secondaryLabel};
    case ChargingHelperStatus::Kind::requiresApproval:
        return {QStringLiteral("needs approval"), SystemColor::orange};
    case ChargingHelperStatus::Kind::running:
        return {QStringLiteral("running"), SystemColor::green};
    case ChargingHelperStatus::Kind::error:
        return {QStringLiteral("error"), SystemColor::red};
    }
    return {QStringLiteral("error"), SystemColor::red};
}

// The keys keep the list's order. The split neither trims spaces nor skips empty parts, so a space
// after a comma would become part of a key.
QStringList ledCandidateKeys()
{
    // The service's probe list is the one source: the picker offers what the probe reads.
    return QString::fromLatin1(CableLight::kProbeKeys).split(QLatin1Char(','));
}

// Drops the fraction rather than rounding and stops at 0 from below, so -0.7 gives 0. NaN and both
// infinities give 0 as well; positive infinity does not count as the maximum.
std::int64_t ledWriteInteger(double sliderValue)
{
    if (!std::isfinite(sliderValue)) return 0;
    return std::clamp<std::int64_t>(static_cast<std::int64_t>(std::trunc(sliderValue)), 0, kLEDValueMaximum);
}

QString ledValueReadout(double sliderValue)
{
    return QStringLiteral("value %1").arg(ledWriteInteger(sliderValue));
}

namespace {

// Clamped while still a double, so a huge value such as 1e30 comes down to the maximum before the
// conversion, which could not hold it. The fraction is dropped: 80.9 counts as 80 if the range
// allows it. NaN and the infinities give the initial value instead of a bound.
long long wholePercent(double previewLimit)
{
    if (!std::isfinite(previewLimit)) return kPreviewLimitInitial;
    return static_cast<long long>(std::clamp(std::trunc(previewLimit), static_cast<double>(kPreviewLimitMinimum),
                                             static_cast<double>(kPreviewLimitMaximum)));
}

} // namespace

// Just %1 is a placeholder; the last percent sign is printed, so a whole percent of 80 reads
// "Preview at: 80%".
QString previewLimitText(double previewLimit)
{
    return QStringLiteral("Preview at: %1%").arg(wholePercent(previewLimit));
}

// The last tile carries no NotificationKind, so a caller has to handle nullopt.
std::array<PreviewTile, 6> previewTiles(double previewLimit)
{
    // Worked out once for the two tiles that quote it, by the same function as in
    // previewLimitText(), so tiles and label agree.
    const QString percent = QString::number(wholePercent(previewLimit));
    return {{
        {"leaf.fill"_sym, SystemColor::green, QStringLiteral("Limit Hit"),
         QStringLiteral("Normal pause at ") + percent + QLatin1Char('%'), NotificationKind::limitHit},
        {"sailboat.fill"_sym, SystemColor::cyan, QStringLiteral("Sailing Re-engage"),
         QStringLiteral("Pause after drift"), NotificationKind::sailingReengage},
        {"thermometer.sun.fill"_sym, SystemColor::orange, QStringLiteral("Heat Paused"), QStringLiteral("Cooling down"),
         NotificationKind::heatPaused},
        {"bolt.fill"_sym, SystemColor::yellow, QStringLiteral("Override ON"), QStringLiteral("Charging to 100%"),
         NotificationKind::overrideOn},
        {"arrow.down.to.line"_sym, SystemColor::purple, QStringLiteral("Discharging"),
         QStringLiteral("Auto / Force Discharge"), NotificationKind::dischargeActive},
        {"battery.100"_sym, SystemColor::blue, QStringLiteral("Generic (legacy)"),
         percent + QStringLiteral("% Charged"), std::nullopt},
    }};
}

// The look names what a click would simulate, not the current state: while paused it offers
// Resume.
PauseButtonLook pauseButtonLook(bool pausedByUs)
{
    if (pausedByUs)
        return {"play.fill"_sym,
                localized(QStringLiteral("Simulate: Resume"), "Developer tools: shows charging as resumed, UI only"),
                SystemColor::blue};
    return {"pause.fill"_sym,
            localized(QStringLiteral("Simulate: Pause"), "Developer tools: shows charging as paused, UI only"),
            SystemColor::orange};
}

} // namespace chargingdebug

} // namespace developer
