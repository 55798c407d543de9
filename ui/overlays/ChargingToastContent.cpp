/*
 * Maps each kind of charge-control notice to its words, symbol and tint, then wraps the result as
 * the arguments of a toast. The packaging builds on the lookup, so the texts have a single source
 * and the second step adds only what is not wording. The functions keep no state and draw nothing.
 */
#include "ui/overlays/ChargingToastContent.h"

#include "foundation/Localized.h"
#include "ui/kit/SystemColor.h"

using namespace kit;
using namespace charging;
using namespace foundation;
using namespace battery;

namespace overlays {

namespace {

// The format must already be translated, since the number goes in afterwards: a limit of 80 turns
// "Now holding at %lld%% again" into "Now holding at 80% again". The cast gives the long long that
// %lld expects, whatever type std::int64_t is on the platform.
QString withLimit(const QString& format, std::int64_t limit)
{
    return formatLocalized(format, {static_cast<long long>(limit)});
}

// The notices are drawn on the toast's dark glass.
QColor darkTint(SystemColor color)
{
    return systemColor(color, ColorScheme::dark);
}

} // namespace

ChargingToastContent ChargingToastContent::forKind(NotificationKind kind, std::int64_t limit)
{
    const QColor leafGreen = colorFromHex(u"8FC866");
    // With no default label, a compiler that checks enum switches can point out a kind added
    // without a notice.
    switch (kind) {
    case NotificationKind::limitHit:
        // The values fill the struct in declaration order. Title and subtitle are both QString, so
        // swapping them would still compile.
        return {localized(QStringLiteral("Charge limit reached"), "Charging notification title — limit hit"),
                withLimit(localized(QStringLiteral("Ambrel paused charging at %lld%%"),
                                    "Charging notification subtitle — limit hit"),
                          limit),
                "leaf.fill"_sym, leafGreen};
    case NotificationKind::sailingReengage:
        return {localized(QStringLiteral("Topped back up"), "Charging notification title — sailing re-engage"),
                withLimit(localized(QStringLiteral("Now holding at %lld%% again"),
                                    "Charging notification subtitle — sailing re-engage"),
                          limit),
                "sailboat.fill"_sym, darkTint(SystemColor::cyan)};
    case NotificationKind::heatPaused:
        return {localized(QStringLiteral("Cooling down"), "Charging notification title — heat paused"),
                localized(QStringLiteral("Too warm — charging paused"), "Charging notification subtitle — heat paused"),
                "thermometer.sun.fill"_sym, darkTint(SystemColor::orange)};
    case NotificationKind::overrideOn:
        // This title is not run through formatLocalized, so its percent sign is single; only the
        // format strings double it.
        return {localized(QStringLiteral("Charging to 100%"), "Charging notification title — override on"),
                localized(QStringLiteral("Limit temporarily lifted"), "Charging notification subtitle — override on"),
                "bolt.fill"_sym, leafGreen};
    case NotificationKind::dischargeActive:
        return {localized(QStringLiteral("Draining to limit"), "Charging notification title — discharge active"),
                withLimit(localized(QStringLiteral("Running on battery to reach %lld%%"),
                                    "Charging notification subtitle — discharge active"),
                          limit),
                "arrow.down.to.line"_sym, darkTint(SystemColor::purple)};
    }
    // Reached only by a value outside the named kinds; the texts are then empty and the tint is an
    // invalid QColor.
    return {};
}

ToastContent ChargingToastContent::toast(NotificationKind kind, std::int64_t effectiveLimit)
{
    const ChargingToastContent notice = forKind(kind, effectiveLimit);
    ToastContent content;
    // The limit serves twice: as the level here and, for the kinds whose subtitle shows a number,
    // in the text.
    content.level = effectiveLimit;
    content.isCharging = false;
    content.alertType = AlertType::charged;
    content.customTitle = notice.title;
    content.customSubtitle = notice.subtitle;
    content.customIcon = notice.symbol;
    content.customIconTint = notice.tint;
    content.useHollowBorder = kind != NotificationKind::limitHit;
    return content;
}

QString caseName(NotificationKind kind)
{
    // The names stay out of localized(), so they read the same in every language.
    switch (kind) {
    case NotificationKind::limitHit:
        return QStringLiteral("limitHit");
    case NotificationKind::sailingReengage:
        return QStringLiteral("sailingReengage");
    case NotificationKind::heatPaused:
        return QStringLiteral("heatPaused");
    case NotificationKind::overrideOn:
        return QStringLiteral("overrideOn");
    case NotificationKind::dischargeActive:
        return QStringLiteral("dischargeActive");
    }
    return {};
}

} // namespace overlays
