#pragma once

#include "platform/Result.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace shots {

// Writes the Battery page's daily usage section on its own for review by eye into `dir` (created when missing):
// "settings-battery-daily-usage-light.png" and "-dark.png", at the page's width, over a real energy store in a
// temporary folder seeded with the Battery page's history (seedShotHistory: six of the last seven days, one missing,
// one above a full battery) at shotClock(), and a sampler whose last tick was 38 seconds ago. Returns the files
// written, or the reason one could not be. Needs a QApplication.
platform::Result<QStringList, QString> renderDailyUsageShots(const QString& dir);

} // namespace shots
