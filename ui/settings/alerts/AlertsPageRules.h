#pragma once

#include "battery/BatteryAlert.h"

#include <QtCore/QString>

#include <cstdint>
#include <vector>

namespace alertspage {

// The alerts one section of the page lists: the Mac's own alerts (no deviceIdentifier) of `type`, in the order the
// store keeps them. Device alerts are edited on the Devices page.
std::vector<battery::BatteryAlert> macAlertsOfSection(const std::vector<battery::BatteryAlert>& alerts,
                                                      battery::AlertType type);

// How many stored alerts belong to another device; the reset removes them too.
std::int64_t deviceAlertCount(const std::vector<battery::BatteryAlert>& alerts);

// The reset confirmation's message, localized. The store's reset replaces the whole list, device alerts included,
// so when there are any a second sentence says how many go with it.
QString resetConfirmationMessage(std::int64_t deviceAlertCount);

} // namespace alertspage
