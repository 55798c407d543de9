#pragma once

#include "platform/Result.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

// Writes the settings window on its Battery page for review by eye into `dir` (created when missing), as
// "settings-battery-light.png" and "settings-battery-dark.png": the battery service over an in-process simulated
// Mac and a store in a temporary folder seeded with a day of levels (the night on battery, a morning charge, an
// hour plugged in while draining) and a month of rollups. The window is as tall as the page. Returns the files
// written, or the reason one could not be. Needs a QApplication.
platform::Result<QStringList, QString> renderBatteryPageShots(const QString& dir);
