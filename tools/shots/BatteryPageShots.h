#pragma once

#include "platform/Result.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace shots {

// Writes the settings window on its Battery page for review by eye into `dir` (created when missing): the battery,
// charger-check and USB services over an in-process simulated Mac and a store in a temporary folder seeded at
// shotClock() by seedShotHistory (today's levels, a month of rollups ending at the battery's capacity and cycles, the
// last week's use). Each window is shot once the history has arrived and every card has been built with it.
// "settings-battery-light.png" and "-dark.png" show the whole page as first found, its daily usage section among the
// cards, the window as tall as the page; "settings-battery-cards-light.png" and "-dark.png" the page scrolled to its
// cards, the health explainer open and the charger history shown as in developer mode. Returns the files written, or
// the reason one could not be. Needs a QApplication.
platform::Result<QStringList, QString> renderBatteryPageShots(const QString& dir);

} // namespace shots
