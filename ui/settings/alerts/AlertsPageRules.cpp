/*
 * Picks and counts alerts for the Alerts page and words its reset confirmation. The functions keep
 * no state and work on the list they are given; the number from deviceAlertCount() is meant for
 * resetConfirmationMessage().
 */
#include "ui/settings/alerts/AlertsPageRules.h"

#include "foundation/Localized.h"

#include <algorithm>

using namespace foundation;
using namespace battery;

namespace alertspage {

std::vector<BatteryAlert> macAlertsOfSection(const std::vector<BatteryAlert>& alerts, AlertType type)
{
    std::vector<BatteryAlert> section;
    // Copies go into the result and keep their relative order, so the section stays independent of
    // later changes to the list.
    std::copy_if(alerts.begin(), alerts.end(), std::back_inserter(section),
                 [type](const BatteryAlert& alert) { return alert.type == type && alert.isMacAlert(); });
    return section;
}

std::int64_t deviceAlertCount(const std::vector<BatteryAlert>& alerts)
{
    return std::count_if(alerts.begin(), alerts.end(), [](const BatteryAlert& alert) { return !alert.isMacAlert(); });
}

QString resetConfirmationMessage(std::int64_t deviceAlertCount)
{
    QString message = localized(QStringLiteral("This will remove all custom alerts and restore the default low battery "
                                               "and charged alerts. This action cannot be undone."),
                                "Reset alerts confirmation message");
    // A count of 0 adds nothing, 1 adds a sentence without a number, and 3 adds one that says "the
    // 3 alerts". Separate sentences let a translation word singular and plural freely, and the
    // joining space stays outside the translated texts.
    if (deviceAlertCount == 1) {
        message += u' ' + localized(QStringLiteral("It also removes the alert set up for another device."),
                                    "Reset alerts confirmation: the one device alert that the reset also removes");
    } else if (deviceAlertCount > 1) {
        message += u' ' + formatLocalized(localized(QStringLiteral("It also removes the %lld alerts set up for other "
                                                                   "devices."),
                                                    "Reset alerts confirmation: how many device alerts the reset also "
                                                    "removes"),
                                          {static_cast<long long>(deviceAlertCount)});
    }
    return message;
}

} // namespace alertspage
