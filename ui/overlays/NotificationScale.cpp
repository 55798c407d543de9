/*
 * Turns the stored toast size text into an enum case and then into the factor the views scale by.
 * One table serves both directions between text and case. A step that finds nothing passes on an
 * empty optional, which ends as 1.0.
 */
#include "ui/overlays/NotificationScale.h"

#include "platform/UserDefaults.h"
#include "ui/kit/RawEnum.h"

using namespace kit;

namespace overlays {

namespace {

constexpr std::array<RawCase<NotificationScale>, 4> kCases{{
    {NotificationScale::extraSmall, "Extra Small"},
    {NotificationScale::smaller, "Smaller"},
    {NotificationScale::normal, "Default"},
    {NotificationScale::larger, "Larger"},
}};

} // namespace

QString rawValue(NotificationScale scale)
{
    return rawOfCase(kCases, scale);
}

std::optional<NotificationScale> notificationScaleFromRawValue(QStringView raw)
{
    return caseFromRaw(kCases, raw);
}

double notificationScaleFactor(std::optional<NotificationScale> scale)
{
    if (!scale) return 1.0;
    switch (*scale) {
    case NotificationScale::extraSmall:
        return 0.7;
    case NotificationScale::smaller:
        return 0.85;
    // Leaves the switch to share the final 1.0 with a value outside the enumerators.
    case NotificationScale::normal:
        break;
    case NotificationScale::larger:
        return 1.15;
    }
    return 1.0;
}

double storedNotificationScaleFactor(const platform::UserDefaults& defaults)
{
    // A number stored here reads as its text, which names no size.
    const std::optional<QString> raw = kNotificationScale.storedIn(defaults);
    // "Smaller" gives 0.85, while "smaller" matches no case and gives 1.0.
    return notificationScaleFactor(raw ? notificationScaleFromRawValue(*raw) : std::nullopt);
}

} // namespace overlays
