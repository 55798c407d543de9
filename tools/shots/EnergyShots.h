#pragma once

#include "platform/Result.h"
#include "platform/Value.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

class QWidget;

namespace platform {
class UserDefaults;
}

namespace shots {

// Writes four energy insight cards for review by eye into `dir` (created when missing), the first primary with its
// two buttons, one asking to quit a related app ("energy-insights-light.png", "-dark.png"). Returns the files
// written, or the reason one could not be. Needs a QApplication.
platform::Result<QStringList, QString> renderEnergyShots(const QString& dir);

// The open dropdown's "Apps Using Significant Energy" section, for "panel-energy-light.png" and "-dark.png".
//
// Opens the section through its stored setting, as its header does; returns what the setting held before (null when
// absent), for restoreEnergyAppsForReview, so the shots after it find the dropdown as the user left it.
platform::Value expandEnergyAppsForReview(platform::UserDefaults& defaults);
void restoreEnergyAppsForReview(platform::UserDefaults& defaults, const platform::Value& before);
// The panel's energy section is open and lists at least `rows` apps of the sampler's latest sample.
bool energyAppsListedForReview(const QWidget& panel, int rows);
// Scrolls the dropdown as little as it takes to show the whole energy section, so the status header stays in view
// where the panel has room for both.
void showEnergyAppsForReview(QWidget& panel);

} // namespace shots
