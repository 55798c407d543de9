/*
 * Holds the rules that turn charging settings and service state into the values the widgets show,
 * without creating a widget. statusInputs() copies the service's state once, and the status
 * functions work on that copy alone. chargingState() ranks the conditions into a single state,
 * from which symbol, colour, title and subtitle are chosen, so these match for the same inputs.
 * The banner's action follows its own order, and its title is derived from the action. The slider
 * setups and text formatters stand apart from this path and depend on their arguments and the
 * localized strings.
 */
#include "ui/settings/charging/ChargingStatusRules.h"

#include "charging/ChargingService.h"
#include "foundation/Localized.h"

using namespace kit;
using namespace charging;
using namespace foundation;

namespace chargingpage {

namespace {

// These formats also tell the units apart: valueBadgeText() compares a setup's format with the
// Celsius one. In a format, %% stands for one percent sign.
const char* const kPercentBadge = "%lld%%";
const char* const kCelsiusBadge = "%lld°C";

} // namespace

// The two modes differ in range, step, scale and hint. The bounds set here are defaults, as the
// builder of the limit block takes its range from the caller.
SliderSetup limitSliderSetup(bool nativeLimit)
{
    SliderSetup setup;
    // In the native mode, 80 to 100 in steps of 5 gives five stops: 80, 85, 90, 95 and 100.
    // Otherwise 50 to 100 in steps of 1 gives 51.
    setup.lower = nativeLimit ? 80 : 50;
    setup.upper = 100;
    setup.step = nativeLimit ? 5 : 1;
    setup.color = SystemColor::green;
    setup.label = localized(QStringLiteral("Stop charging at"), "Charge limit slider label");
    setup.badgeFormat = QString::fromUtf8(kPercentBadge);
    // Shown as they stand: a percentage reads the same in every language the tables carry.
    setup.scaleLabels = nativeLimit ? QStringList{QStringLiteral("80%"), QStringLiteral("90%"), QStringLiteral("100%")}
                                    : QStringList{QStringLiteral("50%"), QStringLiteral("80%"), QStringLiteral("100%")};
    // The native hint is plain text and is used as it comes. The other one goes through the
    // formatter, which turns "%lld%%" with 80 into "80%".
    setup.hint = nativeLimit ? localized(QStringLiteral("macOS offers limits from 80 to 100 percent, in steps of 5."),
                                         "Charge limit hint in the macOS charge-limit mode")
                             // A format, so that "% i" of the plain text is not read as a conversion.
                             : formatLocalized(localized(QStringLiteral("%lld%% is a good default for long-term "
                                                                        "battery health."),
                                                         "Charge limit hint; %lld is the suggested limit"),
                                               {80});
    return setup;
}

// The value is a distance, not a charge level: it says how many points the battery may drop before
// charging resumes. With a limit of 80 and a threshold of 5, that is at 75. There is no hint, so
// the field keeps its default.
SliderSetup sailingThresholdSliderSetup()
{
    SliderSetup setup;
    setup.lower = 1;
    setup.upper = 20;
    setup.step = 1;
    setup.color = SystemColor::cyan;
    setup.label = localized(QStringLiteral("Resume charging when battery drops by"), "Sailing Mode threshold label");
    setup.badgeFormat = QString::fromUtf8(kPercentBadge);
    setup.scaleLabels = {localized(QStringLiteral("1%"), "Sailing Mode threshold scale minimum"),
                         localized(QStringLiteral("20%"), "Sailing Mode threshold scale maximum")};
    return setup;
}

// Whole degrees Celsius from 30 to 50. The middle label, 40, is the exact midpoint of that range.
SliderSetup heatThresholdSliderSetup()
{
    SliderSetup setup;
    setup.lower = 30;
    setup.upper = 50;
    setup.step = 1;
    setup.color = SystemColor::orange;
    setup.label = localized(QStringLiteral("Pause above"), "Heat Protection threshold label");
    // The degree sign lies outside ASCII, so the bytes must be read as UTF-8. The comparison in
    // valueBadgeText() decodes the constant in the same way.
    setup.badgeFormat = QString::fromUtf8(kCelsiusBadge);
    setup.scaleLabels = {localized(QStringLiteral("30°C"), "Heat Protection threshold scale minimum"),
                         localized(QStringLiteral("40°C"), "Heat Protection threshold scale middle"),
                         localized(QStringLiteral("50°C"), "Heat Protection threshold scale maximum")};
    return setup;
}

// The setup's format chooses the unit, but the text comes from a localized format. 80 with the
// percent format gives "80%" and 40 with the Celsius one "40°C" where the strings are
// untranslated. A format other than the Celsius one, an empty one included, counts as percent.
QString valueBadgeText(const SliderSetup& setup, std::int64_t value)
{
    const QString format = setup.badgeFormat == QString::fromUtf8(kCelsiusBadge)
                               ? localized(QStringLiteral("%lld°C"), "Temperature in degrees Celsius")
                               : localized(QStringLiteral("%lld%%"), "Percentage value");
    // The cast gives the argument the exact type that %lld expects, since std::int64_t is plain
    // long on some platforms.
    return formatLocalized(format, {static_cast<long long>(value)});
}

// Rounds to whole degrees for display: 36.6 becomes "Now: 37°C". The test for 0 is exact, so a
// small reading such as 0.4 is still formatted as a number.
QString temperatureText(double celsius)
{
    // 0 is the service's value before its first reading, not a temperature.
    if (celsius == 0)
        return localized(QStringLiteral("Now: —"), "Current battery temperature when no reading is available");
    return formatLocalized(localized(QStringLiteral("Now: %.0f°C"), "Current battery temperature"), {celsius});
}

// Passes the two conditions through unranked, so neither hides the other and both parts can show
// together.
AutoDischargeParts autoDischargeParts(bool dischargeSafetyLatched, bool isDischargingByUs)
{
    return {dischargeSafetyLatched, isDischargingByUs};
}

QString dischargeSafetyText(std::optional<DischargeSafetyReason> reason)
{
    // An empty optional never equals a value, so a missing reason takes the same way as a restart
    // and the caller need not test for it.
    if (reason == DischargeSafetyReason::oscillation)
        return localized(QStringLiteral("Ambrel turned this off automatically because discharging kept rapidly "
                                        "cycling on this Mac. Re-enable it only once you're confident the cause is "
                                        "resolved, for example after a macOS update."),
                         "Automatic Discharge safety notice after rapid cycling");
    return localized(QStringLiteral("Ambrel turned this off automatically because your Mac restarted while "
                                    "discharging. Re-enable it only once you're confident the cause is resolved, for "
                                    "example after a macOS update."),
                     "Automatic Discharge safety notice after a restart while discharging");
}

// Reads the service's getters together so that later decisions rest on one set of values. A field
// added to StatusInputs has to be filled here as well, or the rules see its default.
StatusInputs statusInputs(const ChargingService& service)
{
    StatusInputs inputs;
    inputs.helperStatus = service.helperStatus();
    inputs.isHeatPausedByUs = service.isHeatPausedByUs();
    inputs.isDischargingByUs = service.isDischargingByUs();
    inputs.isChargingPausedByUs = service.isChargingPausedByUs();
    inputs.helperNeedsRestart = service.helperNeedsRestart();
    inputs.limitPercent = service.limitPercent();
    inputs.chargeLimitOverrideActive = service.chargeLimitOverrideActive();
    inputs.heatThresholdCelsius = service.heatThresholdCelsius();
    return inputs;
}

// An active override lifts the displayed limit to 100 and leaves the setting alone: with 80
// stored, the texts say 100 during the override and 80 again afterwards.
std::int64_t shownLimit(const StatusInputs& inputs)
{
    return inputs.chargeLimitOverrideActive ? 100 : inputs.limitPercent;
}

// The order of the tests is the ranking. A helper that is not running decides the state before the
// charging flags are looked at, since the page then has to ask for setup, approval or a retry.
ChargingState chargingState(const StatusInputs& inputs)
{
    using Kind = ChargingHelperStatus::Kind;
    switch (inputs.helperStatus.kind) {
    case Kind::notRegistered:
        return ChargingState::helperNotInstalled;
    case Kind::requiresApproval:
        return ChargingState::approvalNeeded;
    case Kind::error:
        return ChargingState::error;
    case Kind::running:
        break;
    }
    // Several flags can be set at once and the first match wins. With a heat pause and a hold at
    // the limit together, the result is heatPaused, so the user reads about the warm battery and
    // not about the limit.
    if (inputs.isHeatPausedByUs) return ChargingState::heatPaused;
    if (inputs.isDischargingByUs) return ChargingState::discharging;
    if (inputs.isChargingPausedByUs) return ChargingState::heldAtLimit;
    // Also the answer when the helper runs and none of the three flags is set.
    return ChargingState::chargingNormally;
}

SymbolName statusIcon(const StatusInputs& inputs)
{
    switch (chargingState(inputs)) {
    case ChargingState::helperNotInstalled:
        return "gearshape"_sym;
    case ChargingState::approvalNeeded:
        return "exclamationmark.triangle.fill"_sym;
    case ChargingState::error:
        return "xmark.octagon.fill"_sym;
    case ChargingState::heatPaused:
        return "thermometer.sun.fill"_sym;
    case ChargingState::discharging:
        return "arrow.down.to.line"_sym;
    case ChargingState::heldAtLimit:
        return "leaf.fill"_sym;
    case ChargingState::chargingNormally:
        break;
    }
    return "checkmark.seal.fill"_sym;
}

// The card and the banner use this for the badge and their background. secondaryLabel has a second
// role: the banner takes it as the sign to leave its action button untinted.
SystemColor statusColor(const StatusInputs& inputs)
{
    switch (chargingState(inputs)) {
    case ChargingState::helperNotInstalled:
        return SystemColor::secondaryLabel;
    // Approval and a heat pause share orange, so colour alone does not tell them apart; the symbol
    // and the title do.
    case ChargingState::approvalNeeded:
    case ChargingState::heatPaused:
        return SystemColor::orange;
    case ChargingState::error:
        return SystemColor::red;
    case ChargingState::discharging:
        return SystemColor::purple;
    case ChargingState::heldAtLimit:
    case ChargingState::chargingNormally:
        break;
    }
    return SystemColor::green;
}

QString statusTitle(const StatusInputs& inputs)
{
    switch (chargingState(inputs)) {
    case ChargingState::helperNotInstalled:
        return localized(QStringLiteral("Helper not installed"), "Charging status title when helper not registered");
    case ChargingState::approvalNeeded:
        return localized(QStringLiteral("Approval needed"), "Charging status title when approval needed");
    case ChargingState::error:
        return localized(QStringLiteral("Something went wrong"), "Charging status title on error");
    case ChargingState::heatPaused:
        return localized(QStringLiteral("Paused by Heat Protection"),
                         "Charging status title when paused by heat protection");
    case ChargingState::discharging:
        return localized(QStringLiteral("Discharging while plugged in"),
                         "Charging status title while discharging plugged in");
    case ChargingState::heldAtLimit:
        // Uses the displayed limit, not the stored one, so the number agrees with the subtitles.
        // For 80 the text is "Holding at 80%".
        return formatLocalized(localized(QStringLiteral("Holding at %lld%%"), "Charging status: held at limit"),
                               {static_cast<long long>(shownLimit(inputs))});
    case ChargingState::chargingNormally:
        break;
    }
    return localized(QStringLiteral("Active, charging normally"), "Charging status title while charging normally");
}

// The number in the limit texts comes from shownLimit(), so during an override they name 100. The
// heat text uses the heat threshold instead.
QString statusSubtitle(const StatusInputs& inputs)
{
    const auto limit = static_cast<long long>(shownLimit(inputs));
    switch (chargingState(inputs)) {
    case ChargingState::helperNotInstalled:
        return localized(QStringLiteral("Turn the toggle on above to install and register the helper."),
                         "Charging status: helper not registered");
    case ChargingState::approvalNeeded:
        return localized(QStringLiteral("Open System Settings → Login Items → Allow in the Background, enable "
                                        "Ambrel Helper, then come back here."),
                         "Charging status: approval required");
    case ChargingState::error:
        // The message from the helper status is passed on unchanged, without a lookup in the
        // string tables. If it is empty, the subtitle is empty too.
        return inputs.helperStatus.message;
    case ChargingState::heatPaused:
        // The threshold is in degrees, not percent: a setting of 40 reads "below 40°C".
        return formatLocalized(
            localized(QStringLiteral("Battery is too warm. Charging will resume once it cools below %lld°C."),
                      "Charging status: heat paused"),
            {static_cast<long long>(inputs.heatThresholdCelsius)});
    case ChargingState::discharging:
        return formatLocalized(localized(QStringLiteral("Running on battery to bring the charge down to %lld%%."),
                                         "Charging status: discharging"),
                               {limit});
    case ChargingState::heldAtLimit:
        return localized(QStringLiteral("Plugged in but paused. Unplug or lower the limit to resume."),
                         "Charging status: paused at limit");
    case ChargingState::chargingNormally:
        break;
    }
    return formatLocalized(localized(QStringLiteral("Ambrel will pause charging when you hit %lld%%."),
                                     "Charging status: charging toward limit"),
                           {limit});
}

// Works from the helper's status and not from chargingState(), because a needed restart is no
// state of its own there.
BannerAction bannerAction(const StatusInputs& inputs)
{
    // Tested first, so a needed restart outranks the status. With an error and this flag both set,
    // the button offers to reinstall and not to try again.
    if (inputs.helperNeedsRestart) return BannerAction::reinstallHelper;
    switch (inputs.helperStatus.kind) {
    case ChargingHelperStatus::Kind::requiresApproval:
        return BannerAction::openLoginItemsSettings;
    case ChargingHelperStatus::Kind::error:
        return BannerAction::tryAgain;
    case ChargingHelperStatus::Kind::notRegistered:
    // A running helper that needs no restart has no repair to offer and falls to the setup action,
    // so the function has an answer for it too.
    case ChargingHelperStatus::Kind::running:
        break;
    }
    return BannerAction::setUpHelper;
}

// Switches on the result of bannerAction() and not on the inputs, so a change to the ranking there
// carries over to the title. The same inputs thus give a matching title and action.
QString bannerActionTitle(const StatusInputs& inputs)
{
    switch (bannerAction(inputs)) {
    case BannerAction::reinstallHelper:
        return localized(QStringLiteral("Reinstall Helper"),
                         "Banner action button when the helper daemon is unreachable");
    case BannerAction::openLoginItemsSettings:
        return localized(QStringLiteral("Open Settings"), "Banner action button when helper requires approval");
    case BannerAction::tryAgain:
        return localized(QStringLiteral("Try Again"), "Banner action button after an error");
    case BannerAction::setUpHelper:
        break;
    }
    return localized(QStringLiteral("Set Up Helper"), "Banner action button to install the helper");
}

} // namespace chargingpage
