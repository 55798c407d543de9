#pragma once

#include "platform/Result.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace shots {

// Writes the power-flow card for review by eye into `dir` (created when missing), each in light and dark
// ("-light.png", "-dark.png"): "power-flow-charging" (plugged into a charger that a 3 A cable holds back, with the
// charger chain), "power-flow-battery" (on battery with USB devices drawing power) and "power-flow-placeholder"
// (no power reading yet). The card runs over the real battery, charger-check and USB services on an in-process
// simulated Mac, driven by the manual scheduler; the simulated Mac has no USB devices, so the battery shot lays two
// onto its registry. Returns the files written, or the reason one could not be. Needs a QApplication.
platform::Result<QStringList, QString> renderPowerFlowShots(const QString& dir);

} // namespace shots
