#pragma once

#include "platform/Result.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace shots {

// Writes the settings window on its Menu Bar page for review by eye into `dir` (created when missing), over a device
// service with three accessories, two of them pinned with the Ambrel icon between them:
// "settings-menu-bar-light.png" and "-dark.png", over the generic shots of the page. The window is as tall as the
// page. Returns the files written, or the reason one could not be. Needs a QApplication.
platform::Result<QStringList, QString> renderMenuBarPageShots(const QString& dir);

} // namespace shots
