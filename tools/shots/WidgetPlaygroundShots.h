#pragma once

#include "platform/Result.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace shots {

// Writes the widget playground for review by eye into `dir` (created when missing): "playground-light.png" and
// "playground-dark.png", its window at 1240 × 860 points over a bridge that last wrote the household sample, with a
// placed-widget count and a reload. Returns the files written, or the reason one could not be. Needs a QApplication.
platform::Result<QStringList, QString> renderWidgetPlaygroundShots(const QString& dir);

} // namespace shots
