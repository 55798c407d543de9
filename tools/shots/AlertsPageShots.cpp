/*
 * Opens at most one alert card, trying the low battery section before the charged one.
 */
#include "tools/shots/AlertsPageShots.h"

#include "ui/settings/alerts/CleanAlertSection.h"
#include "ui/settings/alerts/NewAlertsSettingsView.h"

using namespace alertspage;

namespace shots {

bool openFirstAlertCardForReview(NewAlertsSettingsView& page)
{
    for (CleanAlertSection* section : {page.lowBatterySection(), page.chargedSection()}) {
        // Skipping an empty section also keeps front() below off an empty list.
        if (!section || section->alerts().empty()) continue;
        section->setExpanded(true, section->alerts().front());
        return true;
    }
    return false;
}

} // namespace shots
