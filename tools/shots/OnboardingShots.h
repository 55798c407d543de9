#pragma once

#include "platform/Result.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace battery {
class BatteryService;
} // namespace battery

namespace shots {

// The onboarding's battery status header card on its own, over the running application's battery, in both
// appearances ("onboarding-header-light.png", "onboarding-header-dark.png") into `dir`. Returns the files written, or
// the reason one could not be. Needs a QApplication.
platform::Result<QStringList, QString> renderOnboardingHeaderShots(const QString& dir,
                                                                   battery::BatteryService& battery);
} // namespace shots
