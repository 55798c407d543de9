/*
 * Decides what an alert card shows and what its editor writes, without touching a widget. The free
 * functions keep no state of their own. AlertEditingState holds a stored alert beside its working
 * copy: edits change the copy, save() or takeUnsavedEdits() hands it over, and
 * storedAlertChanged() takes in what the owner draws next.
 */
#include "ui/settings/alerts/AlertCardRules.h"

#include "battery/SoundRegistry.h"
#include "foundation/Localized.h"

#include <cmath>

using namespace kit;
using namespace foundation;
using namespace battery;

namespace alertspage {

SymbolName alertTypeSymbol(AlertType type)
{
    return type == AlertType::charged ? "battery.100.bolt"_sym : "battery.25"_sym;
}

SystemColor alertSystemColor(AlertColor color)
{
    switch (color) {
    case AlertColor::red:
        return SystemColor::red;
    case AlertColor::orange:
        return SystemColor::orange;
    case AlertColor::yellow:
        return SystemColor::yellow;
    case AlertColor::green:
        return SystemColor::green;
    }
    // Reached only by a value outside the enumerators; without a default label the compiler can
    // warn when a new colour lacks its case.
    return SystemColor::red;
}

std::array<AlertColor, 2> alertSwatches(AlertType type)
{
    if (type == AlertType::charged) return {AlertColor::green, AlertColor::yellow};
    return {AlertColor::red, AlertColor::orange};
}

AlertSummary alertSummary(const BatteryAlert& editing, const SoundRegistry& registry)
{
    AlertSummary summary;
    summary.tags << displayName(editing.position);
    if (editing.showGlow) summary.tags << localized(QStringLiteral("Border Glow"), "Alert summary tag");
    if (editing.keepUntilDismissed) summary.tags << localized(QStringLiteral("Persistent"), "Alert summary tag");
    if (!editing.soundFilename.isEmpty()) {
        const std::optional<AlertSound> sound = registry.soundForFilename(editing.soundFilename);
        if (sound && sound->id != AlertSound::noSound().id)
            summary.tags << localized(QStringLiteral("Sound"), "Alert summary tag");
    }
    summary.line = summary.tags.join(QStringLiteral(" • "));
    return summary;
}

QString percentPillText(std::int64_t percentage)
{
    return formatLocalized(localized(QStringLiteral("%lld%%"), "Alert percentage pill"), {percentage});
}

QString chargeLimitExplanation(bool linked, std::int64_t percentage)
{
    if (linked)
        return localized(QStringLiteral("Ambrel is enforcing this limit at the hardware level."),
                         "Charge limit subtitle when active");
    return formatLocalized(localized(QStringLiteral("Turn on to have Ambrel actually stop charging at %lld%%: only "
                                                    "one Charged Alert can do this at a time."),
                                     "Charge limit toggle explanation, e.g. '...stop charging at 80%...'"),
                           {percentage});
}

bool showsChargeLimitSection(const BatteryAlert& alert, bool hasCallback)
{
    return alert.type == AlertType::charged && alert.isMacAlert() && hasCallback;
}

std::optional<std::int64_t> sliderPercentage(double value)
{
    // NaN and the infinities have no integer value, and casting them would be undefined behaviour.
    // Otherwise the fraction is dropped, not rounded: 79.9 gives 79. Nothing is clamped to the
    // slider's range here.
    if (!std::isfinite(value)) return std::nullopt;
    return static_cast<std::int64_t>(std::trunc(value));
}

bool AlertEditingState::storedAlertChanged(const BatteryAlert& alert)
{
    if (alert == stored_) return false;
    stored_ = alert;
    copy_ = alert;
    unsaved_ = false;
    return true;
}

BatteryAlert AlertEditingState::save()
{
    // stored_ keeps its old value. With 20 stored and 25 in the copy, save() returns 25; when the
    // owner then draws the alert with 25, storedAlertChanged() sees a difference from 20 and
    // brings both to 25.
    unsaved_ = false;
    return copy_;
}

std::optional<BatteryAlert> AlertEditingState::takeUnsavedEdits()
{
    if (!unsaved_) return std::nullopt;
    // Clearing the flag makes the handover happen once: a second call without a new edit returns
    // nothing.
    unsaved_ = false;
    return copy_;
}

} // namespace alertspage
