#pragma once

#include "platform/Result.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace shots {

// Writes the settings window on its App Usage page for review by eye into `dir` (created when missing):
// "settings-app-usage-light.png" and "-dark.png", then the first app's detail page as
// "settings-app-usage-detail-light.png" and "-dark.png", over a real energy store in a temporary folder holding twelve
// days of samples, the synthetic top apps of the developer switch and a sampler with a live tick of seven apps. The
// window is as tall as the page. Returns the files written, or the reason one could not be. Needs a QApplication.
platform::Result<QStringList, QString> renderEnergyDashboardShots(const QString& dir);

} // namespace shots
