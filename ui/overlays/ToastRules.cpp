/*
 * Decides the symbol, texts and colours of the battery toast from a ToastContent, without drawing
 * or keeping state. Custom values are tested first in each rule that has them, then the alert,
 * charging state and level. The subtitle builds on the time text, which passes on the source's
 * text or falls back to an estimate from the level. The calculating sentinel travels through that
 * chain unlocalized, because the subtitle recognises it by comparing strings.
 */
#include "ui/overlays/ToastRules.h"

#include "battery/TimeRemainingText.h"
#include "foundation/Localized.h"
#include "ui/kit/SystemColor.h"
#include "ui/overlays/BatteryGradientBorder.h"

using namespace kit;
using namespace foundation;
using namespace battery;

namespace overlays {

namespace {

QColor standard(SystemColor color)
{
    return systemColor(color, ColorScheme::dark);
}

QColor standardColor(AlertColor color)
{
    // There is no default label, so a compiler that checks enum switches can point out a new
    // colour here. Green leaves the switch and shares the final return.
    switch (color) {
    case AlertColor::red:
        return standard(SystemColor::red);
    case AlertColor::orange:
        return standard(SystemColor::orange);
    case AlertColor::yellow:
        return standard(SystemColor::yellow);
    case AlertColor::green:
        break;
    }
    return standard(SystemColor::green);
}

QColor alertColorOr(const ToastContent& content, SystemColor fallback)
{
    return toastAlertColor(content).value_or(standard(fallback));
}

// The fallback estimates are the battery model's, so the toast and the panel read alike.
QString fallbackTimeText(const ToastContent& content)
{
    if (content.isCharging) {
        const std::int64_t m = TimeRemainingText::chargingEstimateMinutes(content.level);
        // The two directions change form at different points: 60 minutes reads "60min until full"
        // while charging but "1h 0min until empty" on battery.
        if (m < 61)
            return formatLocalized(localized(QStringLiteral("%lldmin until full"), "toast fallback time until full"),
                                   {m});
        return formatLocalized(localized(QStringLiteral("%lldh %lldmin until full"), "toast fallback time until full"),
                               {m / 60, m % 60});
    }
    const std::int64_t m = TimeRemainingText::dischargingEstimateMinutes(content.level);
    if (m >= 60)
        return formatLocalized(
            localized(QStringLiteral("%lldh %lldmin until empty"), "toast fallback time until empty"),
            {m / 60, m % 60});
    return formatLocalized(localized(QStringLiteral("%lldmin until empty"), "toast fallback time until empty"), {m});
}

} // namespace

bool isCriticalToast(std::int64_t level, bool isCharging)
{
    return level <= 4 && !isCharging;
}

std::optional<QColor> toastAlertColor(const ToastContent& content)
{
    if (!content.alert) return std::nullopt;
    return standardColor(content.alert->color);
}

SymbolName batterySymbolForLevel(std::int64_t level)
{
    // The steps are tested upwards and each bound belongs to the lower symbol, so 30 is still
    // "battery.25" and 31 is "battery.50". Levels below 0 or above 100 land on the end steps.
    if (level <= 5) return "battery.0"_sym;
    if (level <= 30) return "battery.25"_sym;
    if (level <= 60) return "battery.50"_sym;
    if (level <= 85) return "battery.75"_sym;
    return "battery.100"_sym;
}

ToastSymbol toastSymbol(const ToastContent& content)
{
    // A custom icon takes its tint, else the alert's colour, else green, and its opacity stays
    // full even at a critical level.
    if (content.customIcon)
        return {*content.customIcon, content.customIconTint.value_or(alertColorOr(content, SystemColor::green))};
    if (content.isCharging)
        return {"bolt.fill"_sym, alertColorOr(content, SystemColor::green), ToastSymbolOpacity::chargingFadeIn};
    const SymbolName name = batterySymbolForLevel(content.level);
    // Tested after charging and before the alert: a level of 4 on battery glows red whatever the
    // alert's colour, while at 5 the same empty battery symbol takes the alert's colour and does
    // not glow.
    if (content.level < 5) return {name, standard(SystemColor::red), ToastSymbolOpacity::criticalGlow};
    if (const std::optional<QColor> alert = toastAlertColor(content)) return {name, *alert};
    return {name, batteryLevelColor(content.level)};
}

QString toastTitleText(const ToastContent& content)
{
    if (content.customTitle) return *content.customTitle;
    const bool charged = content.alertType == AlertType::charged;
    // "Charging" needs the absence of an alert type. With one set, the title shows the percentage
    // even on the charger: "80% Charged" for the charged type, "80% Remaining" for another.
    if (!content.alertType && content.isCharging)
        return localized(QStringLiteral("Charging"), "toast title while charging");
    if (charged)
        return formatLocalized(localized(QStringLiteral("%lld%% Charged"), "toast title: percent charged"),
                               {content.level});
    return formatLocalized(localized(QStringLiteral("%lld%% Remaining"), "toast title: percent remaining"),
                           {content.level});
}

QColor toastTitleColor(const ToastContent& content)
{
    // The tint colours the title even when no custom icon or title is set, and it wins over the
    // critical red.
    if (content.customIconTint) return *content.customIconTint;
    if (content.isCharging) return alertColorOr(content, SystemColor::green);
    return content.level < 5 ? standard(SystemColor::red) : QColor(Qt::white);
}

bool toastTitleIsCustom(const ToastContent& content)
{
    return content.customTitle.has_value();
}

QString toastTimeText(const ToastContent& content)
{
    const QString calculating = QString::fromUtf8(kToastCalculatingText);
    if (content.timeRemaining && !content.timeRemaining->isEmpty()) {
        const QString& time = *content.timeRemaining;
        if (time == calculating) return calculating;
        // Infinity means a full battery only on the charger. On battery it gives no usable time,
        // so it becomes the calculating sentinel.
        if (time == QString::fromUtf8(kToastInfinityText))
            return content.isCharging ? localized(QStringLiteral("Fully charged"), "toast subtitle: battery full")
                                      : calculating;
        if (content.isCharging)
            return formatLocalized(localized(QStringLiteral("%@ until full"), "toast time remaining until full"),
                                   {time});
        return formatLocalized(localized(QStringLiteral("%@ until empty"), "toast time remaining until empty"), {time});
    }
    // Reached when the text is unset and also when it is set but empty.
    return fallbackTimeText(content);
}

ToastSubtitle toastSubtitle(const ToastContent& content)
{
    const bool critical = isCriticalToast(content.level, content.isCharging);
    // Chosen before the custom subtitle is looked at, so a custom text also turns red at a
    // critical level.
    const QColor color = critical ? withOpacity(standard(SystemColor::red), 0.8) : withOpacity(Qt::white, 0.75);
    if (content.customSubtitle) return {*content.customSubtitle, false, color};
    if (critical)
        return {localized(QStringLiteral("Connect charger immediately"), "toast subtitle: critically low battery"),
                false, color};
    const QString time = toastTimeText(content);
    // Only the computed time text can switch the indicator on; a custom subtitle with the same
    // wording is shown as plain text.
    return {time, time == QString::fromUtf8(kToastCalculatingText), color};
}

} // namespace overlays
