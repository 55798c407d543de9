#pragma once

#include "platform/Result.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace shots {

// Writes the settings window on its Charging page for review by eye into `dir` (created when missing), with the real
// charging and battery services over an in-process simulated Mac and a stand-in helper that answers at once:
// management off ("settings-charging-off-"), on with the helper running ("-active-"), on with the helper not
// installed ("-banner-"), and the macOS charge-limit mode ("-native-"), each as "-light.png" and "-dark.png". The
// window is as tall as the page. Returns the files written, or the reason one could not be. Needs a QApplication.
platform::Result<QStringList, QString> renderChargingPageShots(const QString& dir);

} // namespace shots
