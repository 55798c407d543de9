#include "ui/settings/GeneralSettingsRules.h"

using namespace overlays;
using namespace kit;

namespace settings {

QString loginItemStatusName(platform::LoginItemStatus status)
{
    switch (status) {
    case platform::LoginItemStatus::notRegistered:
        return QStringLiteral("notRegistered");
    case platform::LoginItemStatus::enabled:
        return QStringLiteral("enabled");
    case platform::LoginItemStatus::requiresApproval:
        return QStringLiteral("requiresApproval");
    case platform::LoginItemStatus::notFound:
        return QStringLiteral("notFound");
    }
    return QStringLiteral("unknown(%1)").arg(static_cast<std::int64_t>(status));
}

bool launchesAtLogin(platform::LoginItemStatus status)
{
    return status == platform::LoginItemStatus::enabled;
}

SystemColor previewGlowColor(std::int64_t level)
{
    if (level < 11) return SystemColor::red;
    if (level >= 41) return SystemColor::green;
    return SystemColor::orange;
}

ScreenGlowIntensity previewGlowIntensity(const std::optional<QString>& stored)
{
    return screenGlowIntensityFromSetting(stored);
}

bool showsLoginItemApprovalHint(bool lastRegistrationSucceeded, platform::LoginItemStatus status)
{
    return lastRegistrationSucceeded && status == platform::LoginItemStatus::requiresApproval;
}

} // namespace settings
