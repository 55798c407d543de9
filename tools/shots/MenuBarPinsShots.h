#pragma once

#include "platform/Result.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace shots {

// Writes the status item with pinned devices, level bars on, for review by eye into `dir` (created when missing): a
// live mouse before the icon, then charging earbuds at a low level and a missing keyboard after it, on a light and
// a dark menu bar, as "menubar-pins-light.png" and "menubar-pins-dark.png" at 2x. Returns the files written, or
// the reason one could not be. Needs a QGuiApplication.
platform::Result<QStringList, QString> renderMenuBarPinsShots(const QString& dir);

} // namespace shots
